// Which thread is the user-interface (main) thread: the application's thread
// when a Qt application object exists, else the thread that loaded the core.
#pragma once

namespace zq {
bool IsMainThread();
}
