// For tests that convert documents with LibreOffice (soffice): they skip
// where it is not installed, except when ZQ_REQUIRE_LIBREOFFICE is set in the
// environment (CI sets it: scripts/setup.sh installs LibreOffice, so there a
// missing soffice fails the test). Header-only.
#pragma once

#include "platform/docx/TemplateConverter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#define ZQ_REQUIRE_LIBREOFFICE()                                                                    \
    do {                                                                                            \
        if (!::zq::docx::TemplateConverter().available()) {                                         \
            if (std::getenv("ZQ_REQUIRE_LIBREOFFICE"))                                              \
                FAIL() << "LibreOffice (soffice) is required: scripts/setup.sh installs "           \
                          "libreoffice-writer-nogui";                                               \
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";                               \
        }                                                                                           \
    } while (0)
