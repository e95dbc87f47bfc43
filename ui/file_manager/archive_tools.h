#pragma once
// The archive tools of the file manager's PC panel, one function per tool button. Each takes
// the window to open its dialogs over and the selected PC paths in the panel's order; it uses
// the files among them whose extension is "csv" in any letter case (folders and other files are
// passed over) and does nothing without one. The work runs in a progress window with Cancel; a
// cancelled run shows no result.

#include <QString>
#include <QStringList>

class QWidget;

namespace trv::ui {

// The files the tools take from a selection: regular files named *.csv (any letter case), in
// the selection's order.
QStringList ArchiveInputs(const QStringList& selected);

// Asks for the key, checks the files' signatures and shows the verdicts.
void CheckSignTool(QWidget* parent, const QStringList& selected);
// Asks for a folder and writes copies of the files without signatures into it.
void RemoveSignTool(QWidget* parent, const QStringList& selected);
// Asks for an output file and merges the files into it.
void MergeTool(QWidget* parent, const QStringList& selected);
// Asks for channels and shows their three largest and three smallest values.
void ThreeExtremesTool(QWidget* parent, const QStringList& selected);
// Asks for channels and ranges and shows the moments at which the channels were in a range.
void SelectByRangeTool(QWidget* parent, const QStringList& selected);

// The steps of the tools after their file dialogs: the removal into a chosen folder (an existing
// target is asked about) and the merge into a chosen output, which may exist and may even be one
// of the inputs: it is replaced only by a complete merge, and never deleted before.
void RemoveSignInto(QWidget* parent, const QStringList& selected, const QString& folder);
void MergeInto(QWidget* parent, const QStringList& selected, const QString& output);

}  // namespace trv::ui
