// The common frame of the library's small dialogs: the dialog font, a title,
// the content above and the push buttons below, right-aligned in the usual
// desktop order, each with its control ID.
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QWidget;

namespace zq::dialogs {

struct ButtonSpec {
    int id;
    QString text;
};

class DialogFrame : public QDialog {
public:
    explicit DialogFrame(const QString& title, QWidget* parent = nullptr);

    // The layout the content goes into (above the buttons).
    QBoxLayout* Content() const { return m_content; }
    // Adds the button row; the first button is the default one.
    void AddButtons(const std::vector<ButtonSpec>& buttons);
    QPushButton* Button(int id) const;

    // The caller's main window, the owner of the library's dialogs.
    static QWidget* DefaultOwner();

private:
    QBoxLayout* m_outer = nullptr;
    QBoxLayout* m_content = nullptr;
};

// The standard "&OK" / "&Cancel" pair.
std::vector<ButtonSpec> OkCancel();

// Runs a dialog of one line edit (control `id`, at least `minWidth` wide)
// above OK and Cancel, its text selected. `prepare` may set the edit up
// before it is shown; `acceptOk` is asked on OK and closes the dialog by
// answering true. The entered text on OK, nothing on Cancel.
std::optional<QString> RunLineEdit(const QString& title, const QString& start, int id, int minWidth,
                                   const std::function<bool(QLineEdit&)>& acceptOk,
                                   const std::function<void(QLineEdit&)>& prepare = {});

} // namespace zq::dialogs
