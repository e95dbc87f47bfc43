#pragma once
// The device actions of the command line. Each connects with the connection options of "synch"
// (-m -p -b -A --phone -d -r, defaults from the saved settings), prints its results on standard
// output (text lines, or with --json one JSON document) and its messages and progress on standard
// error, and gives an exit status of exit_codes.h: 1 a wrong option, 2 no connection, 3 the
// device did not answer or answered an error, 4 a local file, 5 a signal, 6 a check after writing
// found a difference.

#include "app/command_line/options.h"
#include "app/exit_codes.h"

namespace trv {

class CConsole;

// synch: the memory card into a local folder (-f, --filter), printed on the console as the
// synchronization goes.
EExitCode RunSynchAction(const SCommandLineOptions& options, CConsole& console);

// ports: the serial ports of this computer, with their stable names and what they are.
EExitCode RunPortsAction(const SCommandLineOptions& options, CConsole& console);
// scan [--addresses FIRST-LAST]: the speed the device answers at, or the addresses that answer.
EExitCode RunScanAction(const SCommandLineOptions& options, CConsole& console);
// info: identification, firmware, state, clock and memory card.
EExitCode RunInfoAction(const SCommandLineOptions& options, CConsole& console);
// read-config -o FILE.cfg: the whole configuration into a configuration file.
EExitCode RunReadConfigAction(const SCommandLineOptions& options, CConsole& console);
// write-config -i FILE.cfg [--dry-run] [--key K | --key-file F]: a configuration file into the
// device, then read back and compared.
EExitCode RunWriteConfigAction(const SCommandLineOptions& options, CConsole& console);
// set-clock [--time "YYYY-MM-DD hh:mm:ss" | --now].
EExitCode RunSetClockAction(const SCommandLineOptions& options, CConsole& console);
// write-key (--key K | --key-file F.key).
EExitCode RunWriteKeyAction(const SCommandLineOptions& options, CConsole& console);
// adjust: the adjustment of the current inputs.
EExitCode RunAdjustAction(const SCommandLineOptions& options, CConsole& console);
// ls [CARD-PATH], get CARD-PATH [-o LOCAL-FOLDER], rm [--recursive] CARD-PATH...
EExitCode RunListCardAction(const SCommandLineOptions& options, CConsole& console);
EExitCode RunGetCardAction(const SCommandLineOptions& options, CConsole& console);
EExitCode RunRemoveCardAction(const SCommandLineOptions& options, CConsole& console);

}  // namespace trv
