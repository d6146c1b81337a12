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
    // `programDir` holds the example templates (templates/): a job without a
    // template is offered the example for its kind and translator, which
    // follows the translator chosen until the user sets another file, and
    // "&Template" opens among the examples. Relative paths are taken from it.
    CWordOptionsDlg(const WordProcessKind& kind, const WordSettings& settings, const QStringList& translators,
                    const QString& programDir = QString(), QWidget* parent = nullptr);

    // What the controls hold: "&Finish" (the default button: Enter in any
    // field) stores it.
    WordSettings Settings() const;

    // The dialog's answer as the job expects it: 1 "&Finish", 2 "&Cancel".
    static int Answer(int dialogCode) { return dialogCode == QDialog::Accepted ? 1 : 2; }

private:
    void SelectTranslator(const QString& stored);
    void ChooseFile(QLineEdit* edit, const QString& caption, const QString& filter, const QString& extension);
    // The example for the translator chosen, when the edit is empty or holds
    // another example (the user has not chosen a file of their own).
    void OfferExample(QLineEdit* edit, const QString& extension);
    bool HoldsExample(const QLineEdit* edit, const QString& extension) const;
    QString Absolute(const QString& path) const;

    WordProcessKind m_kind;
    QString m_programDir;
    bool m_envelope;
    QLineEdit* m_template = nullptr;
    QLineEdit* m_dataFile = nullptr;
    QComboBox* m_translator = nullptr;
};

} // namespace zq::word
