// The choice of one language (all languages of LANGUAGE_DOMAIN, sorted by
// their names in the actual language) for the default language of records.
// OK needs exactly one language marked.
#pragma once

#include <QDialog>

#include <cstdint>

class QListWidget;
class QPushButton;

namespace zq::host::recordops {

class LanguageChoiceDlg : public QDialog {
    Q_OBJECT
public:
    explicit LanguageChoiceDlg(QWidget* parent = nullptr);

    // The marked language (0 with none).
    std::int64_t Chosen() const;

    QListWidget* list = nullptr;
    QPushButton* ok = nullptr;

private:
    void UpdateOk();
};

} // namespace zq::host::recordops
