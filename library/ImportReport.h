#pragma once
// The import report (template 346, " File Load"): the files of NotLoadedList that could not
// be added, by file name in sorted order, and the likely reasons. OK closes it.
class QWidget;

void showImportReport(QWidget* owner);
