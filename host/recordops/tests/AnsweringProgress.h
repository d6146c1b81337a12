// A progress window for tests of the record operations in a running host:
// every question is answered with OK when OK is offered (else Cancel), and
// the texts asked are kept.
#pragma once

#include "host/recordops/RecordBatch.h"

#include <QString>
#include <QStringList>

namespace zq::recopstest {

class AnsweringProgress final : public zq::host::recordops::BatchProgress {
public:
    explicit AnsweringProgress(QStringList& questions) : m_questions(questions) {}
    void SetText(const QString&, const QString&) override {}
    bool CancelPressed() override { return false; }
    int Wait(const QString& text, int enabled, const QString&) override
    {
        m_questions.append(text);
        return enabled & zq::host::recordops::ButtonOk ? zq::host::recordops::ButtonOk
                                                       : zq::host::recordops::ButtonCancel;
    }

private:
    QStringList& m_questions;
};

} // namespace zq::recopstest
