// The names of the example templates (see ExampleTemplates.h).
#include "modules/export/word/ExampleTemplates.h"

namespace zq::word {

// Builds an example's relative path from record kind, export kind and extension; the translator's
// case is ignored. "Task" with the detail kind and ".docx" gives "templates/tasks-detail.docx".
QString ExampleFile(const WordProcessKind& kind, const QString& translator, const QString& extension)
{
    const QString name = translator.toUpper();
    QString records;
    if (name == u"ACCOUNT")
        records = QStringLiteral("accounts");
    else if (name == u"TASK")
        records = QStringLiteral("tasks");
    else if (name == u"NOTE")
        records = QStringLiteral("notes");
    // OfferExample takes the empty result as nothing to offer.
    if (records.isEmpty() || kind.example.isEmpty())
        return {};
    return ExamplesFolder() + QLatin1Char('/') + records + QLatin1Char('-') + kind.example + extension;
}

} // namespace zq::word
