// Whether a form's fields are laid out whole: its labels and the controls a
// user works with (each taken whole, the parts of a control left to it)
// neither overlap nor are smaller than their least size, as a layout
// squeezed into too little room draws them. Header-only.
#pragma once

#include <QLabel>
#include <QList>
#include <QRect>
#include <QSizePolicy>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace zq::test {

namespace detail {

inline bool IsField(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || (w->focusPolicy() & Qt::TabFocus);
}

// The labels and controls shown in `form`, each without the parts inside it.
inline QList<QWidget*> FieldsOf(QWidget* form)
{
    QList<QWidget*> fields;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form) || !IsField(w))
            continue;
        bool part = false;
        for (QWidget* up = w->parentWidget(); up && up != form && !part; up = up->parentWidget())
            part = IsField(up);
        if (!part)
            fields << w;
    }
    return fields;
}

// The least size a layout gives the widget: its least size hint where its
// policy lets it shrink, else its size hint; an explicit minimum instead
// where one is set.
inline QSize LeastSize(const QWidget* w)
{
    const QSizePolicy policy = w->sizePolicy();
    const QSize hint = w->sizeHint();
    const QSize leastHint = w->minimumSizeHint();
    const auto least = [](QSizePolicy::Policy p, int hinted, int leastHinted) {
        if (p == QSizePolicy::Ignored)
            return 0;
        return (p & QSizePolicy::ShrinkFlag) ? leastHinted : std::max(hinted, leastHinted);
    };
    QSize size(least(policy.horizontalPolicy(), hint.width(), leastHint.width()),
               least(policy.verticalPolicy(), hint.height(), leastHint.height()));
    size = size.boundedTo(w->maximumSize());
    if (w->minimumWidth() > 0)
        size.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0)
        size.setHeight(w->minimumHeight());
    return size.expandedTo(QSize(0, 0));
}

inline QString Describe(const QWidget* w, const QRect& at)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text += QStringLiteral(" \"%1\"").arg(label->text());
    else if (!w->objectName().isEmpty())
        text += QLatin1Char(' ') + w->objectName();
    return text + QStringLiteral(" at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
}

} // namespace detail

// What is wrong with the fields of `form`, one line each; empty when every
// field has at least its least size and none overlaps another.
inline QStringList FieldLayoutFaults(QWidget* form)
{
    QStringList faults;
    const QList<QWidget*> fields = detail::FieldsOf(form);
    QList<QRect> places;
    for (QWidget* w : fields)
        places << QRect(w->mapTo(form, QPoint(0, 0)), w->size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QSize least = detail::LeastSize(fields[i]);
        if (fields[i]->width() < least.width() || fields[i]->height() < least.height())
            faults << detail::Describe(fields[i], places[i])
                          + QStringLiteral(" is smaller than its least size %1x%2").arg(least.width()).arg(least.height());
        for (qsizetype j = i + 1; j < fields.size(); ++j)
            if (places[i].intersects(places[j]))
                faults << detail::Describe(fields[i], places[i]) + QStringLiteral(" overlaps ")
                              + detail::Describe(fields[j], places[j]);
    }
    return faults;
}

// The number of fields FieldLayoutFaults looks at.
inline qsizetype FieldCount(QWidget* form)
{
    return detail::FieldsOf(form).size();
}

} // namespace zq::test
