#pragma once
// A process-wide dictionary of typed values (int, float, double, string, bool, object references) that is
// never stored. A value keeps the type it was written with.
//
// Reading a stored value as another type (an int read with GetFloat) is a programming error: it throws
// TransferData::TypeMismatch. An absent key reads as the zero value of the type, or the given default.
#include <any>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>

class TransferData {
  public:
    TransferData() = delete;

    class TypeMismatch : public std::logic_error {
      public:
        using std::logic_error::logic_error;
    };

    using Dictionary = std::map<std::string, std::any>;

    static Dictionary& Data() { return s_Data; }
    static void SetData(Dictionary data) { s_Data = std::move(data); }

    template <class T> static T GetValue(const std::string& key) {
        auto it = s_Data.find(key);
        if (it == s_Data.end()) return T{};
        if (const T* value = std::any_cast<T>(&it->second)) return *value;
        throw TypeMismatch(MismatchText(key, typeid(T), it->second.type()));
    }
    template <class T> static void SetValue(const std::string& key, T value) {
        s_Data[key] = std::move(value);
    }
    // A string literal is stored as a std::string, so that GetString finds it.
    static void SetValue(const std::string& key, const char* value) { s_Data[key] = std::string(value); }

    static bool HasKey(const std::string& key) { return s_Data.count(key) != 0; }
    static void DeleteKey(const std::string& key) { s_Data.erase(key); }
    static void DeleteAll() { s_Data.clear(); }

    static int GetInt(const std::string& key) { return GetValue<int>(key); }
    static float GetFloat(const std::string& key) { return GetValue<float>(key); }
    static double GetDouble(const std::string& key) { return GetValue<double>(key); }
    static std::string GetString(const std::string& key) { return GetValue<std::string>(key); }
    static bool GetBool(const std::string& key) { return GetValue<bool>(key); }

    static int GetInt(const std::string& key, int def) { return HasKey(key) ? GetInt(key) : def; }
    static float GetFloat(const std::string& key, float def) { return HasKey(key) ? GetFloat(key) : def; }
    static double GetDouble(const std::string& key, double def) { return HasKey(key) ? GetDouble(key) : def; }
    static std::string GetString(const std::string& key, const std::string& def) {
        return HasKey(key) ? GetString(key) : def;
    }
    static bool GetBool(const std::string& key, bool def) { return HasKey(key) ? GetBool(key) : def; }

    static void SetInt(const std::string& key, int value) { SetValue(key, value); }
    static void SetFloat(const std::string& key, float value) { SetValue(key, value); }
    static void SetDouble(const std::string& key, double value) { SetValue(key, value); }
    static void SetString(const std::string& key, const std::string& value) { SetValue(key, value); }
    static void SetBool(const std::string& key, bool value) { SetValue(key, value); }

  private:
    static std::string MismatchText(const std::string& key, const std::type_info& asked,
                                    const std::type_info& stored);
    static inline Dictionary s_Data;
};
