#pragma once
// The figures of a synchronization run for a monitor: the names of the failure reasons that the
// JSON document and the metrics share, and the metrics file in the Prometheus text format that the
// node exporter's text-file collector reads.
//
// Every figure is a gauge of the last run, labelled with the logger (port and address, and the
// phone number of a modem connection), so that the files of several loggers can lie in one
// collector folder. The file is replaced whole (a temporary file in its folder, flushed, renamed
// over it): the collector never reads half a file. The time of the last successful run is carried
// over from the file being replaced when this run failed, so that "no success for hours" shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/exit_codes.h"
#include "operations/copy_files_folders_operation.h"

namespace trv {

// The failure's name in the JSON document and in the metrics' "reason" label.
std::string_view FailureName(ECopyFailure kind);

// The logger a run collected, as the labels name it.
struct SSynchLogger {
    std::string port;
    std::uint32_t address = 0;
    std::string phone;  // empty for a direct line
};

// What a finished run tells the monitor.
struct SSynchFigures {
    SSynchLogger logger;
    SCopySummary summary;
    EExitCode status = EExitCode::Success;
    double seconds = 0;  // how long the run took
    double endedAt = 0;  // when it ended, seconds since 1970 (UTC)
};

// The metrics text; lastSuccess (seconds since 1970) is 0 when no run has succeeded yet. Times
// are written to the millisecond.
std::string SynchMetricsText(const SSynchFigures& figures, double lastSuccess);

// The time of the last successful run that a metrics text carries; none when it has none.
std::optional<double> LastSuccessIn(std::string_view metricsText);

// Replaces the metrics file at path: the last success is this run's end for a success, otherwise
// the one the old file carries. False (errno set) when the file could not be written; the old
// file then stays as it was.
bool WriteSynchMetrics(const std::string& path, const SSynchFigures& figures);

}  // namespace trv
