#pragma once
// The runner's options: one table for the native runner's command line and the web page's address (whose
// query ?seed=3&dev=1 arrives as "--seed 3 --dev 1"). Adding an option is one row in RunnerOptions.cpp and,
// where it needs one, a field here.
#include <span>
#include <string>

#include "GameBoot.h"
#include "engine/platform/Platform.h"

struct RunnerOptions {
    bool help = false, headless = false, dumpStore = false, validate = false;
    bool render = false, fullRedraw = false; // how frames are drawn (see --help)
    bool presentWebGl = false;               // web: how frames reach the canvas
    int checkDamage = 0;                     // compare every Nth frame with a full redraw; 0: never
    engine::platform::RunConfig run;
    std::string dataDir, assets;
    GameBootOptions boot; // seed, clock, dev, first scene, the round to start with
};

// Where an option is understood.
enum RunnerFront : unsigned { c_FrontNative = 1, c_FrontWeb = 2, c_FrontBoth = 3 };

struct RunnerOption {
    const char* name;  // "--dt"
    const char* value; // "SECONDS" in the help; nullptr for a switch (which on the web takes 1 or 0)
    const char* help;
    unsigned fronts;
    // Sets the option from its value; returns what is wrong with the value, empty when it is fine.
    std::string (*apply)(RunnerOptions& options, const std::string& value);
};

std::span<const RunnerOption> RunnerOptionTable();

// Parses the arguments after the program's name; returns the first error (naming the option), empty when
// every option is fine.
std::string ParseRunnerOptions(int argc, const char* const* argv, RunnerFront front, RunnerOptions& out);

// The options' help lines for this front end.
std::string RunnerOptionsHelp(RunnerFront front);

// Strict number parsing for options: the whole text, decimal digits, within [min, max].
bool ParseWholeNumber(const std::string& text, long long min, long long max, long long& out);
// A plain decimal (digits with at most one point; no sign, exponent, nan or inf) within [min, max].
bool ParseDecimal(const std::string& text, double min, double max, double& out);
