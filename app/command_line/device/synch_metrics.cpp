/*
 * Turns the figures of one synchronization run into Prometheus text-format gauges, writes them as
 * a whole file, and reads the last-success time back from an earlier file. SynchMetricsText builds
 * every HELP/TYPE header and sample from the helpers below, and all samples share one logger label
 * set. LastSuccessIn scans a text for the single sample named by kPrefix and kLastSuccess.
 * WriteSynchMetrics joins the two and reads the old file only when the run did not succeed, so a
 * failed run keeps the previous success time.
 */
#include "app/command_line/device/synch_metrics.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/replacing_file.h"

namespace trv {
namespace {

// Every metric name is this prefix followed by the gauge's own name, both when it is written and
// when LastSuccessIn searches for it.
constexpr std::string_view kPrefix = "trv340_sync_";
constexpr std::string_view kLastSuccess = "last_success_timestamp_seconds";
// The order of the files_failed samples; each reason gets a sample even when its count is 0.
constexpr std::array kFailureKinds = {ECopyFailure::Incomplete, ECopyFailure::LocalError, ECopyFailure::UnsafeName,
                                      ECopyFailure::ListingCut};

// A label value as the text format wants it: backslash, double quote and line end escaped.
std::string LabelValue(std::string_view text) {
    // Example: a port named a"b\c becomes a\"b\\c, and a line end becomes the two characters \n.
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

// Example: port /dev/ttyUSB0, address 16, no phone and more reason="incomplete" give
// {port="/dev/ttyUSB0",address="16",reason="incomplete"}; more is appended unescaped, so it must
// already be a complete name="value" pair.
std::string Labels(const SSynchLogger& logger, const std::string& more = {}) {
    std::string labels = "{port=\"" + LabelValue(logger.port) + "\",address=\"" + std::to_string(logger.address) + "\"";
    if (!logger.phone.empty()) labels += ",phone=\"" + LabelValue(logger.phone) + "\"";
    if (!more.empty()) labels += "," + more;
    return labels + "}";
}

// Every metric is declared a gauge because each value describes only the last run.
void Header(std::string& out, std::string_view name, std::string_view help) {
    out += "# HELP " + std::string(kPrefix) + std::string(name) + " " + std::string(help) + "\n";
    out += "# TYPE " + std::string(kPrefix) + std::string(name) + " gauge\n";
}

void Sample(std::string& out, std::string_view name, const std::string& labels, const std::string& value) {
    out += std::string(kPrefix) + std::string(name) + labels + " " + value + "\n";
}

// Three decimals keep times to the millisecond; example 12.3456 becomes "12.346".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// Maps each failure kind to its count in the summary; a value outside the four enumerators gives
// 0.
unsigned FailuresOf(const SCopySummary& summary, ECopyFailure kind) {
    switch (kind) {
        case ECopyFailure::Incomplete: return summary.filesIncomplete;
        case ECopyFailure::LocalError: return summary.filesLocalError;
        case ECopyFailure::UnsafeName: return summary.unsafeNames;
        case ECopyFailure::ListingCut: return summary.cutListings;
    }
    return 0;
}

}  // namespace

std::string_view FailureName(ECopyFailure kind) {
    switch (kind) {
        case ECopyFailure::Incomplete: return "incomplete";
        case ECopyFailure::LocalError: return "local_error";
        case ECopyFailure::UnsafeName: return "unsafe_name";
        case ECopyFailure::ListingCut: return "listing_cut";
    }
    // Reached only for a value outside the four enumerators.
    return "unknown";
}

std::string SynchMetricsText(const SSynchFigures& f, double lastSuccess) {
    const SCopySummary& s = f.summary;
    const std::string labels = Labels(f.logger);
    struct SGauge {
        std::string_view name, help;
        std::string value;
    };
    // The counts come before files_failed and the run figures after it; the output order follows
    // these arrays.
    const SGauge counts[] = {
        {"files_listed", "Card files the last synchronization listed.", std::to_string(s.filesFound)},
        {"files_complete", "Files complete on this computer after the last synchronization.",
         std::to_string(s.filesComplete)},
        {"files_continued", "Files the last synchronization appended to the part that was on this computer.",
         std::to_string(s.filesContinued)},
        {"files_copied_anew", "Files the last synchronization copied from their start.",
         std::to_string(s.filesCopiedAnew)},
        {"files_skipped", "Files the last synchronization skipped.", std::to_string(s.filesSkipped)},
    };
    const SGauge run[] = {
        {"copied_bytes", "Bytes the last synchronization read from the memory card.", std::to_string(s.bytesCopied)},
        {"duration_seconds", "How long the last synchronization took.", Seconds(f.seconds)},
        {"exit_code", "Exit status of the last synchronization (0: every file complete).",
         std::to_string(ToExitStatus(f.status))},
        {"last_run_timestamp_seconds", "When the last synchronization ended, in seconds since 1970.",
         Seconds(f.endedAt)},
        {kLastSuccess, "When the last successful synchronization ended, in seconds since 1970 (0: none yet).",
         Seconds(lastSuccess)},
    };
    std::string out;
    for (const SGauge& g : counts) {
        Header(out, g.name, g.help);
        Sample(out, g.name, labels, g.value);
    }
    // files_failed gets a single header followed by one sample per reason, each with the logger
    // labels plus its reason.
    Header(out, "files_failed",
           "Card entries the last synchronization did not copy completely, by reason (folders for listing_cut).");
    for (const ECopyFailure kind : kFailureKinds)
        Sample(out, "files_failed", Labels(f.logger, "reason=\"" + std::string(FailureName(kind)) + "\""),
               std::to_string(FailuresOf(s, kind)));
    for (const SGauge& g : run) {
        Header(out, g.name, g.help);
        Sample(out, g.name, labels, g.value);
    }
    return out;
}

std::optional<double> LastSuccessIn(std::string_view text) {
    // A line matches only if this full name is followed directly by a label set or a space, so
    // HELP and TYPE lines and longer names that share the prefix are passed over.
    const std::string name = std::string(kPrefix) + std::string(kLastSuccess);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line end; npos then empties the rest, so the loop stops after
        // it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.starts_with(name) || line.size() == name.size()) continue;
        if (line[name.size()] != '{' && line[name.size()] != ' ') continue;
        // The value is the text after the last space; a line with labels but no space yields the
        // whole line, which does not parse as a number.
        const std::string_view value = line.substr(line.rfind(' ') + 1);
        double seconds = 0;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // The whole value must parse and must be finite and not negative; otherwise this line is
        // skipped and the scan goes on, so the first valid sample wins.
        if (result.ec == std::errc() && result.ptr == value.data() + value.size() && std::isfinite(seconds) &&
            seconds >= 0)
            return seconds;
    }
    return std::nullopt;
}

bool WriteSynchMetrics(const std::string& path, const SSynchFigures& figures) {
    // A successful run is its own last success; any other status carries the old file's value
    // over.
    double lastSuccess = figures.endedAt;
    if (figures.status != EExitCode::Success) {
        std::ostringstream old;
        // A missing or unreadable old file leaves the text empty, so the last success falls back
        // to 0.
        if (std::ifstream in{path}) old << in.rdbuf();
        lastSuccess = LastSuccessIn(old.str()).value_or(0);
    }
    return WriteFileReplacing(path, SynchMetricsText(figures, lastSuccess));
}

}  // namespace trv
