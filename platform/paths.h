#pragma once
// Path helpers for local (PC) paths. Local paths use "/"; memory-card paths keep "\" and have
// helpers of their own beside the card protocol.

#include <string>
#include <string_view>

namespace trv {

// Folder of the running executable, without a trailing "/".
std::string GetExeFolder();

// The per-user settings folder "$XDG_CONFIG_HOME/Norvix/TRV340 Configurator" (XDG_CONFIG_HOME
// defaults to ~/.config), with "/settings.cfg" appended when withFileName is set. Empty when
// neither XDG_CONFIG_HOME nor HOME names a folder.
std::string GetAppDataPath(bool withFileName);

// Creates every missing folder of the path. True when the path is a folder afterwards.
bool CreateFolderPath(const std::string& path);

// Deletes a folder with everything in it (a file or a symbolic link given as path is deleted
// itself). What cannot be deleted stays and the rest still goes. Symbolic links are removed,
// never followed. True when nothing of the path is left (also when it was not there).
bool DeleteFolderTree(const std::string& path);

// Text before the last "/" ("" when there is none). A "/" in the first position does not count
// as a separator, except that the folder of "/name" is "/".
std::string GetFolderOfPath(std::string_view path);

// Text after the last "\" or "/" (the whole text when there is none).
std::string GetFileNameOfPath(std::string_view path);

// Text before the last "." of the name; a dot in the first position of the name does not count.
std::string RemoveExtension(std::string_view path);

// Text after the last "." of the name, without the dot; "" when the name has none.
std::string GetExtension(std::string_view path);

}  // namespace trv
