/*
 * Runs the extremes and range actions. Each reads its options in a set order: the channels and,
 * for range, the warning then the failure limits. It then collects the input files, runs the tool
 * on a worker thread and, when values were found, writes them on standard output as a text table
 * or, with --csv, as CSV. Every message goes through one say function chosen by --csv. Option
 * errors give 1 before any file is read; unreadable inputs or a failed outcome give 4, and a
 * signal gives 5.
 */
#include <functional>
#include <optional>

#include "app/command_line/archive/action_support.h"
#include "app/command_line/archive/actions.h"
#include "app/command_line/archive/channel_list.h"
#include "app/command_line/archive/options.h"
#include "app/command_line/archive/range_limit_text.h"
#include "app/command_line/archive/value_report.h"
#include "app/command_line/console.h"
#include "app/command_line/signal_watch.h"
#include "app/exit_codes.h"
#include "operations/archive_extremes_operation.h"
#include "operations/archive_range_operation.h"
#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

using Say = std::function<void(const std::string&)>;

// Messages go to standard output beside a text table, to standard error when standard output
// carries CSV for a spreadsheet.
Say SayFor(bool csv, CConsole& console) {
    // This lambda captures nothing. The one below holds a reference to console, so it may be
    // called only while console lives.
    if (csv) return [](const std::string& m) { ErrorLine(m); };
    return [&console](const std::string& m) { console.Line(m); };
}

// A missing -c and a malformed list have different messages. Both give no channels, and the caller
// then returns 1.
std::optional<PickedChannels> PickedOfOptions(const SCommandLineOptions& options, const Say& say) {
    const std::optional<std::string> text = OptionValue(options, kChannelsOption);
    if (!text) {
        say(FormatText(Tr("IDS_CONSOLE_OPTION_MISSING"), "-c"));
        return std::nullopt;
    }
    const std::optional<PickedChannels> picked = ParseChannelList(*text);
    if (!picked) say(FormatText(Tr("IDS_CONSOLE_CHANNELS_ERROR"), *text));
    return picked;
}

// One range option as low and high limit.
std::optional<SRangeLimitText> RangeOfOption(const SCommandLineOptions& options, const char* name, const Say& say) {
    // The option as the user writes it, with its dashes, for use in the messages.
    const std::string option = std::string("--") + name;
    const std::optional<std::string> text = OptionValue(options, name);
    if (!text) {
        say(FormatText(Tr("IDS_CONSOLE_OPTION_MISSING"), option));
        return std::nullopt;
    }
    const SRangeLimitText range = ParseRangeLimits(*text);
    // A malformed text gets the range message with the text in it. A low limit above the high
    // falls through to the line after the switch, which names the option and text before the
    // shared min-max text.
    switch (range.status) {
        case SRangeLimitText::Status::Valid: return range;
        case SRangeLimitText::Status::Malformed:
            say(FormatText(Tr("IDS_CONSOLE_RANGE_ERROR"), *text));
            return std::nullopt;
        case SRangeLimitText::Status::LowAboveHigh: break;
    }
    say(option + " " + *text + ": " + Tr("IDS_RANGE_MIN_MAX_ERROR"));
    return std::nullopt;
}

// Names the files that could not be read; true when there was one.
bool SayUnreadable(const std::vector<std::string>& files, const Say& say) {
    // Example: two unreadable files give two messages and true; an empty list gives none and
    // false.
    for (const std::string& file : files) say(FileMessage(SArchiveTextKey{"IDS_FILE_OPEN_ERROR", 274}, file));
    return !files.empty();
}

// The status once the tool has run: its outcome's message unless it found values to show.
// Files without values of the needed form count as files that could not be read; values none
// of which lies in a range are an answer, not a failure.
EExitCode StatusOfOutcome(ValueSelectionOutcome outcome, bool unreadable, const Say& say) {
    const SArchiveTextKey text = TextKeyOf(outcome);
    if (text.Shown()) say(Tr(text.key));
    // Any outcome other than NoValues or OutOfMemory, such as values none of which lie in a range,
    // gives success unless a file or folder was unreadable.
    const bool failed = outcome == ValueSelectionOutcome::NoValues || outcome == ValueSelectionOutcome::OutOfMemory;
    return failed || unreadable ? EExitCode::LocalFileError : EExitCode::Success;
}

}  // namespace

EExitCode RunExtremesAction(const SCommandLineOptions& options, CConsole& console) {
    CSignalWatch signals;
    const bool csv = OptionGiven(options, kCsvOption);
    const Say say = SayFor(csv, console);
    const std::optional<PickedChannels> picked = PickedOfOptions(options, say);
    // A channel error ends the action before the operands are looked at.
    if (!picked) return EExitCode::UsageError;
    EExitCode status = EExitCode::Success;
    const auto inputs = ActionInputs(options.operands, say, status);
    if (!inputs) return status;

    CCalc3ExtremusOperation operation({inputs->files, *picked});
    if (!RunArchiveOperation(operation, signals.Arrived())) return EExitCode::Cancelled;
    const SExtremesResult& result = *operation.Result();
    // SayUnreadable comes first in the "or", so the tool's unreadable files are named even when a
    // folder could not be listed.
    const bool unreadable = SayUnreadable(result.unreadableFiles, say) || !inputs->unreadableFolders.empty();
    // The table is written before the outcome's message, which StatusOfOutcome gives.
    if (result.outcome == ValueSelectionOutcome::Found) console.Write(csv ? ExtremesCsv(result) : ExtremesText(result));
    return StatusOfOutcome(result.outcome, unreadable, say);
}

EExitCode RunRangeAction(const SCommandLineOptions& options, CConsole& console) {
    CSignalWatch signals;
    const bool csv = OptionGiven(options, kCsvOption);
    const Say say = SayFor(csv, console);
    const std::optional<PickedChannels> picked = PickedOfOptions(options, say);
    if (!picked) return EExitCode::UsageError;
    // The warning range is checked first, as the range window does.
    const std::optional<SRangeLimitText> warning = RangeOfOption(options, kWarningOption, say);
    // Both ranges are checked before any file is read, so a bad --failure stops the run even when
    // --warning is valid.
    if (!warning) return EExitCode::UsageError;
    const std::optional<SRangeLimitText> failure = RangeOfOption(options, kFailureOption, say);
    if (!failure) return EExitCode::UsageError;
    EExitCode status = EExitCode::Success;
    const auto inputs = ActionInputs(options.operands, say, status);
    if (!inputs) return status;

    // The braces fill RangeLimits by position with each range's high limit before its low, warning
    // before failure; the order must match what it expects.
    const RangeLimits limits{warning->high, warning->low, failure->high, failure->low};
    CSelectByRangeOperation operation({inputs->files, *picked, limits});
    if (!RunArchiveOperation(operation, signals.Arrived())) return EExitCode::Cancelled;
    const SRangeResult& result = *operation.Result();
    const bool unreadable = SayUnreadable(result.unreadableFiles, say) || !inputs->unreadableFolders.empty();
    // As in extremes, only a Found outcome writes a table, and the message and status follow.
    if (result.outcome == ValueSelectionOutcome::Found) console.Write(csv ? RangeCsv(result) : RangeText(result));
    return StatusOfOutcome(result.outcome, unreadable, say);
}

}  // namespace trv
