#pragma once
// The OK and Cancel buttons of the small dialogs, in the current language.

class QDialog;
class QDialogButtonBox;

namespace trv::ui {

// OK (the default button) accepts the dialog, Cancel rejects it; the caller places the box.
QDialogButtonBox* OkCancelButtons(QDialog& dialog);

}  // namespace trv::ui
