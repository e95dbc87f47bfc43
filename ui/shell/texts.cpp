/*
 * Looks up a key's text through Tr and converts it to a QString.
 */
#include "ui/shell/texts.h"

#include "settings/localization.h"

namespace trv::ui {

QString Text(std::string_view key) { return ToQString(Tr(key)); }

}  // namespace trv::ui
