// The program's palette: the desktop theme's, with selections that stay
// readable. Fusion's highlight (#308CC6) gives white text only 3.7:1.
#pragma once

class QPalette;

namespace zq::app {

// The selection colours of `palette` where its highlighted text does not
// reach a readable contrast on its highlight: a darker blue under white.
void MakeSelectionsReadable(QPalette& palette);

// The application's palette made so.
void InstallReadablePalette();

} // namespace zq::app
