// Export look-up over real libraries: found only when the library is loaded
// and marked initialised, null with a reason in every other case, and never
// loading a library itself.
#include "platform/dynload/ModuleExports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

namespace {

using zq::dynload::FindExport;
using zq::dynload::FindFunction;

const std::string PathA = ZQ_FIXTURE_A;
const std::string PathB = ZQ_FIXTURE_B;

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool IsLoaded(const std::string& path)
{
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

// A library loaded as the host loads modules, marked once "initialised".
class Loaded
{
public:
    explicit Loaded(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Loaded()
    {
        zq::dynload::ForgetInitialised(m_handle);
        if (m_handle)
            dlclose(m_handle);
    }
    void Mark() { zq::dynload::MarkInitialised(m_handle); }
    void* Handle() const { return m_handle; }

private:
    void* m_handle;
};

TEST(ModuleExports, FoundOnlyInALoadedAndInitialisedLibrary)
{
    ASSERT_FALSE(IsLoaded(PathA));
    Loaded a(PathA);
    ASSERT_NE(a.Handle(), nullptr);

    struct Case {
        const char* what;
        std::string library, symbol;
        bool found;
        std::string reason;
    };
    // Before the mark: loaded, not yet initialised.
    auto early = FindExport(FileName(PathA), "DynloadFixture_Answer");
    EXPECT_FALSE(early);
    EXPECT_NE(early.error.find("not initialised"), std::string::npos) << early.error;

    a.Mark();
    EXPECT_TRUE(zq::dynload::IsInitialised(a.Handle()));
    const Case cases[] = {
        {"by file name", FileName(PathA), "DynloadFixture_Answer", true, ""},
        {"by path", PathA, "DynloadFixture_Answer", true, ""},
        {"wrong export name", FileName(PathA), "DynloadFixture_Question", false, "has no export 'DynloadFixture_Question'"},
        {"library not loaded", FileName(PathB), "DynloadFixture_Answer", false, "is not loaded"},
        {"unknown library", "libzqNothingLikeThis.so", "DynloadFixture_Answer", false, "is not loaded"},
        {"empty names", "", "", false, "no library or export named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = FindExport(c.library, c.symbol);
        EXPECT_EQ(static_cast<bool>(r), c.found);
        if (c.found) {
            EXPECT_TRUE(r.error.empty()) << r.error;
        } else {
            EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        }
    }
    // The look-up never loads what it was asked for.
    EXPECT_FALSE(IsLoaded(PathB));

    std::string why;
    auto* answer = FindFunction<int()>(FileName(PathA), "DynloadFixture_Answer", &why);
    ASSERT_NE(answer, nullptr) << why;
    EXPECT_EQ(answer(), 1);

    // Forgotten (the host is freeing it): null again.
    zq::dynload::ForgetInitialised(a.Handle());
    EXPECT_EQ(FindFunction<int()>(FileName(PathA), "DynloadFixture_Answer", &why), nullptr);
    EXPECT_NE(why.find("not initialised"), std::string::npos) << why;
}

TEST(ModuleExports, TwoLibrariesWithTheSameExportAnswerEachTheirOwn)
{
    Loaded a(PathA);
    Loaded b(PathB);
    a.Mark();
    b.Mark();
    auto* fromA = FindFunction<int()>(FileName(PathA), "DynloadFixture_Answer");
    auto* fromB = FindFunction<int()>(FileName(PathB), "DynloadFixture_Answer");
    ASSERT_TRUE(fromA && fromB);
    EXPECT_EQ(fromA(), 1);
    EXPECT_EQ(fromB(), 2);
}

} // namespace
