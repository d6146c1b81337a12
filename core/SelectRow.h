// s_SelectRow: one row of a selection list (the caller's key, the tick, a
// value of the caller's carried unchanged, the text and the caller's colour).
#pragma once

#include <QString>

#include <cstdint>

struct s_SelectRow {
    std::int64_t ID = 0;
    std::int32_t ticked = 0;
    std::int32_t reserved = 0;
    std::int64_t data = 0;
    QString text;
    std::uint32_t colour = 0xFFFFFF;

    s_SelectRow() = default;
    // The data travels as its low and high 32-bit halves.
    s_SelectRow(std::int64_t id, const QString& text, std::int32_t ticked, std::int32_t dataLow,
                std::int32_t dataHigh, std::uint32_t colour = 0xFFFFFF)
        : ID(id)
        , ticked(ticked)
        , data(std::int64_t((std::uint64_t(std::uint32_t(dataHigh)) << 32) | std::uint32_t(dataLow)))
        , text(text)
        , colour(colour)
    {
    }
};
