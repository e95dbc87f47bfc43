/*
 * Turns an adjustment result into localized text. The result code indexes a table of text keys
 * with fallback ids, and the full line joins the title, that text and both float values.
 */
#include "protocol/adjustment_text.h"

#include <string_view>

#include "settings/localization.h"
#include "settings/text_format.h"

namespace trv {
namespace {

struct SCodeText {
    std::string_view key;
    std::uint16_t id;
};

constexpr SCodeText kResultCodes[] = {
    {"IDS_ADJUSTMENT_RESULT_OK", 351},
    {"IDS_ADJUSTMENT_RESULT_ERROR_RMS", 352},
    {"IDS_ADJUSTMENT_RESULT_ERROR_VALUE", 353},
    {"IDS_ADJUSTMENT_RESULT_ERROR_FLASH", 354},
    {"IDS_ADJUSTMENT_RESULT_ERROR_TIMEOUT", 355},
};

}  // namespace

std::string AdjustmentResultCodeText(std::uint8_t resultCode) {
    // A code past the table gives an empty result text, not an error, so the line is still built.
    if (resultCode >= std::size(kResultCodes)) return {};
    return GetLocalization()->GetText(kResultCodes[resultCode].key, kResultCodes[resultCode].id);
}

std::string AdjustmentResultText(const SAdjustmentResult& result) {
    return FormatText("%s: %s; RMS=%.3f Value=%.3f",
                      GetLocalization()->GetText("IDS_ADJUSTMENT_RESULT", 350),
                      AdjustmentResultCodeText(result.resultCode), result.rms, result.value);
}

}  // namespace trv
