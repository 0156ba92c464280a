/*
 * Builds the text of a TypeMismatch from the key and both types, such as "holds a value of type
 * int, read as float".
 */
#include "TransferData.h"

namespace {
std::string TypeName(const std::type_info& type) {
    if (type == typeid(int)) return "int";
    if (type == typeid(float)) return "float";
    if (type == typeid(double)) return "double";
    if (type == typeid(bool)) return "bool";
    if (type == typeid(std::string)) return "string";
    // The standard leaves this text to the implementation, so it may be hard to read.
    return type.name();
}
} // namespace

std::string TransferData::MismatchText(const std::string& key, const std::type_info& asked,
                                       const std::type_info& stored) {
    return "TransferData: key \"" + key + "\" holds a value of type " + TypeName(stored) + ", read as " +
           TypeName(asked);
}
