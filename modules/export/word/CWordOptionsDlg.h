// CWordOptionsDlg: the option dialog of a word-processor export job (10006
// list, 10007 one record, 10008 envelopes): the template, for envelopes the
// data file, and the translator answering the export request.
#pragma once

#include "modules/export/word/WordProcessKind.h"
#include "modules/export/word/WordSettings.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

namespace zq::word {

class CWordOptionsDlg : public QDialog
{
    Q_OBJECT
public:
    // Shows `settings`; the translators fill the drop-down list, sorted.
    CWordOptionsDlg(const WordProcessKind& kind, const WordSettings& settings, const QStringList& translators,
                    QWidget* parent = nullptr);

    // What the controls hold: "&Finish" stores it.
    WordSettings Settings() const;

    // The dialog's answer as the job expects it: 1 "&Finish", 2 "&Cancel".
    static int Answer(int dialogCode) { return dialogCode == QDialog::Accepted ? 1 : 2; }

private:
    void SelectTranslator(const QString& stored);
    void ChooseFile(QLineEdit* edit, const QString& filter);

    bool m_envelope;
    QLineEdit* m_template = nullptr;
    QLineEdit* m_dataFile = nullptr;
    QComboBox* m_translator = nullptr;
};

} // namespace zq::word
