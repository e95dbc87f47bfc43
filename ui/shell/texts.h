#pragma once
// The texts of the window: looked up by key in the current language (with the key's built-in
// text as fallback) and handed to Qt as QString.

#include <QString>
#include <string>
#include <string_view>

namespace trv::ui {

// The text of a key in the current language.
QString Text(std::string_view key);

inline QString ToQString(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string ToUtf8(const QString& text) { return text.toStdString(); }

}  // namespace trv::ui
