#pragma once
// The process exit statuses, one table for every option, script line and check, so that scripts and CI can
// tell the kinds of failure apart. The README's runner section lists the same table.
namespace engine {

enum ExitStatus : int {
    c_ExitSuccess = 0,
    c_ExitCheckFailed = 1,     // a script's tap target is missing, or a validation found a problem
    c_ExitBadInput = 2,        // an option or a script line is malformed, of the wrong type, out of range
    c_ExitDataFolderInUse = 3, // another instance holds the data folder
    c_ExitOutputFailed = 4,    // an output file (screenshot, dump, stats) could not be written
    c_ExitContentFault = 5,    // a fatal fault in the content at start-up: play is refused
};

} // namespace engine
