#pragma once
// The archive actions of the command line. Each takes its files from the operands (a folder
// stands for its ".csv" files), prints its results and messages on standard output (with --csv
// the messages go to standard error, so the table stays clean) and gives an exit status of
// exit_codes.h: 1 for a missing or malformed option (nothing is read then), 4 when a file could
// not be read or written, 5 when a signal stopped it.

#include "app/command_line/options.h"
#include "app/exit_codes.h"

namespace trv {

class CConsole;

// check-sign (--key TEXT | --key-file F) [--locate] FILE...: one line per file, its path and
// result; 7 when a file does not match or has no signature.
EExitCode RunCheckSignAction(const SCommandLineOptions& options, CConsole& console);

// remove-sign -o DIR [--overwrite | --skip-existing] FILE...: copies without signature blocks.
// An existing copy is replaced only with --overwrite; without either option it is named and
// left as it is.
EExitCode RunRemoveSignAction(const SCommandLineOptions& options, CConsole& console);

// merge -o OUT [--overwrite] FILE...: one file of all lines, without signature blocks. An
// existing OUT is replaced only with --overwrite; it may be one of the inputs.
EExitCode RunMergeAction(const SCommandLineOptions& options, CConsole& console);

// extremes -c CHANNELS [--csv] FILE...: the three largest and smallest values of each channel.
EExitCode RunExtremesAction(const SCommandLineOptions& options, CConsole& console);

// range -c CHANNELS --warning LOW:HIGH --failure LOW:HIGH [--csv] FILE...: the moments at which
// channels had values in a range.
EExitCode RunRangeAction(const SCommandLineOptions& options, CConsole& console);

}  // namespace trv
