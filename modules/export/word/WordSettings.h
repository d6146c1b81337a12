// The settings buffer of a word-processor export job: fixed fields of 16-bit
// characters, stored by the host with the user job.
//
//   list, detail: template path (260 characters) at byte 0, translator name
//                 (20 characters) at byte 520; 560 bytes.
//   envelope:     template path at 0, data file path (260) at 520, translator
//                 name at 1040; 1080 bytes.
//
// Every text ends with a 0 within its field. Reading is bounded: a field
// without its terminator ends at the field's end, and a buffer shorter than
// the layout counts as damaged instead of being read past its end.
#pragma once

#include <QString>

namespace zq::word {

inline constexpr int PathChars = 260;
inline constexpr int TranslatorChars = 20;
inline constexpr int PlainSettingsSize = 560;
inline constexpr int EnvelopeSettingsSize = 1080;

struct WordSettings {
    QString templatePath;
    QString dataFilePath;  // envelope only
    QString translator;
};

// The layout's size in bytes.
int SettingsSize(bool envelope);

// The settings in `data` (`size` bytes). False, with `settings` untouched,
// when the buffer is missing or shorter than the layout.
bool ReadSettings(const unsigned char* data, int size, bool envelope, WordSettings& settings);

// Writes the settings into `data`, each text cut to its field less one
// character and terminated. False, writing nothing, when the buffer is
// missing or shorter than the layout.
bool WriteSettings(unsigned char* data, int size, bool envelope, const WordSettings& settings);

} // namespace zq::word
