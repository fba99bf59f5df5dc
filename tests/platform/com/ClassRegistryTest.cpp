/*
 * Exercises the class registry through its own key and value calls, through the filter mapper that
 * writes category entries into it, and through CoCreateInstance, which reads server paths from it.
 * Each test sets up its own TempXdgEnv before touching the registry, so the registry file lives in
 * a temporary data folder and nothing carries over from one test to the next. The tests write
 * first and read back afterwards; several also look at the owner, mode or place of the file and
 * its folder, because these decide whether the registry is used.
 */
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/FilterMapper.h"

#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const CLSID kFilter {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kMajorVideo {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The caller owns the returned reference and must Release it. A fatal assertion cannot be used in
// a function that returns a value, so a failure is only recorded here and the caller tests the
// pointer.
IFilterMapper2* makeMapper()
{
    IFilterMapper2* mapper = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                  reinterpret_cast<void**>(&mapper)),
        S_OK);
    return mapper;
}

// The result holds the address of pin, not a copy, so pin has to outlive every use of the returned
// structure.
REGFILTER2 registration(const REGFILTERPINS& pin)
{
    return REGFILTER2 {1, MERIT_NORMAL, 1, &pin};
}

TEST(ClassRegistry, CategoryListsWhatTheMapperRegistersUnderAnyInstanceName)
{
    TempXdgEnv env;
    IFilterMapper2* mapper = makeMapper();
    ASSERT_TRUE(mapper);
    const REGPINTYPES types {&kMajorVideo, &GUID_NULL};
    const REGFILTERPINS pin {u"Output", 0, 1, 0, 0, nullptr, nullptr, 1, &types};
    const REGFILTER2 data = registration(pin);

    // Names that would break a naive INI file stay one instance each.
    const std::u16string names[] = {u"Vantiro", u"Cam [1] = x; \\ \"q\" %20", u"Zwei\nZeilen", u"相机"};
    // All four registrations share the class kFilter, so the instance name alone keeps them apart.
    for (const auto& name : names)
        ASSERT_EQ(mapper->RegisterFilter(
                      kFilter, name.c_str(), nullptr, &CLSID_VideoInputDeviceCategory, name.c_str(), &data),
            S_OK);

    auto entries = ClassRegistry::categoryEntries(CLSID_VideoInputDeviceCategory);
    ASSERT_EQ(entries.size(), 4u);
    std::vector<std::string> friendly;
    for (const auto& e : entries) {
        EXPECT_EQ(e.clsid, kFilter);
        EXPECT_EQ(e.merit, MERIT_NORMAL);
        EXPECT_EQ(e.friendlyName, e.instanceKey);
        friendly.push_back(e.friendlyName);
    }
    // Comparing whole vectors also fixes the order: entries come back as they were registered, not
    // sorted ("Vantiro" stands before "Cam").
    EXPECT_EQ(friendly, (std::vector<std::string> {"Vantiro", "Cam [1] = x; \\ \"q\" %20", "Zwei\nZeilen", "相机"}));

    // Category, instance and class together pick the entry, so one of the four goes and three stay
    // although they share the class.
    EXPECT_EQ(mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, u"Cam [1] = x; \\ \"q\" %20", kFilter), S_OK);
    EXPECT_EQ(ClassRegistry::categoryEntries(CLSID_VideoInputDeviceCategory).size(), 3u);
    EXPECT_EQ(mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, u"nobody", kFilter), HRESULT_FILE_NOT_FOUND);

    // Default category and default instance key (the class identifier).
    ASSERT_EQ(mapper->RegisterFilter(kFilter, u"Vantiro", nullptr, nullptr, nullptr, &data), S_OK);
    auto legacy = ClassRegistry::categoryEntries(CLSID_LegacyAmFilterCategory);
    // One entry, not four: the three left in the video category do not show up here.
    ASSERT_EQ(legacy.size(), 1u);
    EXPECT_EQ(legacy[0].instanceKey, guidToString(kFilter));
    mapper->Release();

    struct stat st { };
    ASSERT_EQ(stat(ClassRegistry::filePath().c_str(), &st), 0);
    // The mask 077 covers the group and other bits: 0600 gives 0 and passes, 0644 gives 044 and
    // fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the registry names libraries that get loaded: owner only";
}

TEST(ClassRegistry, DeletingAClassKeyTakesItsSubkeysAndNothingElse)
{
    TempXdgEnv env;
    const std::string clsKey = ClassRegistry::keyPath({"CLSID", guidToString(kFilter)});
    ASSERT_EQ(ClassRegistry::setValue(clsKey, ClassRegistry::kDefaultValue, "Vantiro"), S_OK);
    ASSERT_EQ(ClassRegistry::writeKey(clsKey + "\\InprocServer32",
                  {{ClassRegistry::kDefaultValue, "/opt/lib.so"}, {"ThreadingModel", "Both"}}, false),
        S_OK);
    ASSERT_EQ(ClassRegistry::setValue(clsKey + "0", "keep", "1"), S_OK); // a sibling sharing the prefix
    EXPECT_EQ(ClassRegistry::inprocServer(kFilter), "/opt/lib.so");
    // A bare text prefix match would also take the sibling ending in "0"; a match has to end at
    // the key itself or go on with a backslash.
    EXPECT_EQ(ClassRegistry::deleteTree(clsKey), S_OK);
    EXPECT_FALSE(ClassRegistry::inprocServer(kFilter));
    EXPECT_FALSE(ClassRegistry::value(clsKey, ClassRegistry::kDefaultValue));
    EXPECT_EQ(ClassRegistry::value(clsKey + "0", "keep"), "1");
    EXPECT_EQ(ClassRegistry::deleteTree(clsKey), HRESULT_FILE_NOT_FOUND);
}

TEST(CoCreateInstance, UnknownClassesAndUnsafeOrBrokenServersFail)
{
    TempXdgEnv env;
    // Starts as a non-null dummy, so the null found below proves that a failing call clears the
    // output pointer.
    IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(CoCreateInstance(kFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
        REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    const std::string serverKey = ClassRegistry::keyPath({"CLSID", guidToString(kFilter), "InprocServer32"});
    struct Case {
        std::string path;
        HRESULT expected;
    } cases[] = {
        {"libm.so.6", CO_E_DLLNOTFOUND}, // relative: would be searched for
        {env.root() + "/none.so", CO_E_DLLNOTFOUND},
        {"/lib/x86_64-linux-gnu/libm.so.6", CO_E_ERRORINDLL}, // loads, but serves no class
    };
    for (const auto& c : cases) {
        // The libm path differs between systems. Where the file is absent the answer would be
        // CO_E_DLLNOTFOUND, so the case is left out; the two cases that expect that answer always
        // run.
        if (c.path[0] == '/' && c.expected == CO_E_ERRORINDLL && !std::filesystem::exists(c.path))
            continue;
        // Each round overwrites the same default value, so the cases share one registry and only
        // the path changes.
        ASSERT_EQ(ClassRegistry::setValue(serverKey, ClassRegistry::kDefaultValue, c.path), S_OK);
        EXPECT_EQ(
            CoCreateInstance(kFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            c.expected)
            << c.path;
    }
}

// With HOME a folder others can write to, another user can plant the
// registry where ours would be, naming a library of theirs that every camera
// client would load. A registry in a folder, or a file, that is another
// user's or that others can write to is not used: nothing is registered,
// the reader says why, and no change is written into it. Put right, it is
// used again.
TEST(ClassRegistry, ARegistryOthersCouldHaveWrittenIsNotUsed)
{
    // make and undo are a pair: undo has to restore exactly what make changed, or the last check
    // of the round fails. said is the part of the message that names the fault.
    struct Fault {
        const char* what;
        bool needsRoot;
        std::function<void(const std::string& folder, const std::string& file)> make;
        std::function<void(const std::string& folder, const std::string& file)> undo;
        const char* said;
    };
    // An ASSERT inside these lambdas returns from the lambda only, and the round goes on. Of the
    // modes used, 0777 and 0620 have a write bit within 022 (0620 & 022 is 020), while 0700 and
    // 0600 have none.
    const Fault faults[] = {
        {"folder of another user", true, [](auto& d, auto&) { ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0); },
            [](auto& d, auto&) { ASSERT_EQ(chown(d.c_str(), 0, 0), 0); }, "belongs to another user (uid 65534)"},
        {"file of another user", true, [](auto&, auto& f) { ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0); },
            [](auto&, auto& f) { ASSERT_EQ(chown(f.c_str(), 0, 0), 0); }, "belongs to another user (uid 65534)"},
        {"folder others can write to", false, [](auto& d, auto&) { chmod(d.c_str(), 0777); },
            [](auto& d, auto&) { chmod(d.c_str(), 0700); }, "can be written by other users (mode 0777)"},
        {"file others can write to", false, [](auto&, auto& f) { chmod(f.c_str(), 0620); },
            [](auto&, auto& f) { chmod(f.c_str(), 0600); }, "can be written by other users (mode 0620)"},
        {"file that is a link", false,
            [](auto&, auto& f) {
                // The rename comes first because a link cannot be created over an existing file.
                // Contents, owner and mode stay good, so the link is the only fault.
                std::filesystem::rename(f, f + ".real");
                std::filesystem::create_symlink(f + ".real", f);
            },
            [](auto&, auto& f) {
                // remove takes away the link itself and not its target, which frees the name for
                // the real file.
                std::filesystem::remove(f);
                std::filesystem::rename(f + ".real", f);
            },
            "is a link"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        // Giving a file to another user needs root, so these rounds are passed over for an
        // ordinary user.
        if (fault.needsRoot && geteuid() != 0)
            continue;
        TempXdgEnv env;
        const std::string serverKey = ClassRegistry::keyPath({"CLSID", guidToString(kFilter), "InprocServer32"});
        // Written while everything is still in order; this also creates the folder and file that
        // make then changes.
        ASSERT_EQ(ClassRegistry::setValue(serverKey, ClassRegistry::kDefaultValue, "/planted/libcamera.so"), S_OK);
        const std::string file = ClassRegistry::filePath();
        const std::string folder = std::filesystem::path(file).parent_path().string();
        const std::string bytes = readWholeFile(file);

        fault.make(folder, file);
        // The capture spans three reads (server path, object creation, category list), which
        // together may print one line only.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ClassRegistry::inprocServer(kFilter));
        IUnknown* object = nullptr;
        EXPECT_EQ(
            CoCreateInstance(kFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
        EXPECT_TRUE(ClassRegistry::categoryEntries(CLSID_VideoInputDeviceCategory).empty());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the class registry is not used"), std::string::npos) << said;
        EXPECT_NE(said.find(fault.said), std::string::npos) << said;
        // The first line feed must be the last character: for "abc\n" find gives 3 and the size is
        // 4. Empty output would pass this check, but the two before it rule that out.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
        // Runs after the capture has ended, so anything the write prints is not counted above.
        EXPECT_EQ(ClassRegistry::setValue(serverKey, "ThreadingModel", "Both"), E_ACCESSDENIED);
        EXPECT_EQ(readWholeFile(file), bytes);

        fault.undo(folder, file);
        EXPECT_EQ(ClassRegistry::inprocServer(kFilter), "/planted/libcamera.so");
    }
}

// A fresh registry's folder is made for this user alone; reading makes
// nothing.
TEST(ClassRegistry, AFreshRegistryFolderIsTheUsersAlone)
{
    TempXdgEnv env;
    const std::string folder = std::filesystem::path(ClassRegistry::filePath()).parent_path().string();
    EXPECT_FALSE(ClassRegistry::inprocServer(kFilter));
    // Has to be checked before the first write, which creates the folder.
    EXPECT_FALSE(std::filesystem::exists(folder));
    ASSERT_EQ(ClassRegistry::setValue(
                  ClassRegistry::keyPath({"CLSID", guidToString(kFilter)}), ClassRegistry::kDefaultValue, "Vantiro"),
        S_OK);
    struct stat st { };
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Compared for equality under 0777, so the owner's own three bits must be set as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A data folder kept behind a link of the user's own (on another disk, say)
// is the data folder for the program, and so for the class registry in it:
// the camera is registered there and found again.
TEST(ClassRegistry, ADataFolderBehindTheUsersOwnLinkHoldsTheRegistry)
{
    TempXdgEnv env;
    const std::string folder = std::filesystem::path(ClassRegistry::filePath()).parent_path().string();
    const std::string elsewhere = env.root() + "/other-disk/vantiro";
    std::filesystem::create_directories(elsewhere);
    // Set explicitly because create_directories follows the umask, and a folder others can write
    // to would be refused.
    std::filesystem::permissions(elsewhere, std::filesystem::perms(0700));
    // Only the parent is made: create_symlink needs it to exist and needs the folder's own name to
    // be free.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
    std::filesystem::create_symlink(elsewhere, folder);
    const std::string serverKey = ClassRegistry::keyPath({"CLSID", guidToString(kFilter), "InprocServer32"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClassRegistry::setValue(serverKey, ClassRegistry::kDefaultValue, "/opt/vantiro/libSorvex.so"), S_OK);
    EXPECT_EQ(ClassRegistry::inprocServer(kFilter), "/opt/vantiro/libSorvex.so");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Found under the target, so the write went through the link and did not replace it.
    EXPECT_TRUE(std::filesystem::exists(elsewhere + "/com-registry.ini"));
}

} // namespace
