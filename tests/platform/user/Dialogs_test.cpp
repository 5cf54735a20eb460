// Message boxes and the open and save dialogs: recorded and answered on the headless backend, and the
// layer's own dialog window driven by input.
#include "WindowTestSupport.h"

#include <fstream>

#include "support/TempDir.h"

namespace windows_test {
namespace {

class Dialogs : public WindowTest {};

// With no answer function set, these boxes return their first button: OK for a plain box, Yes for
// MB_YESNO.
TEST_F(Dialogs, MessageBoxesAreRecordedAndAnswered)
{
    HWND owner = TopLevel(0, 0, 100, 100);
    EXPECT_EQ(MessageBoxA(owner, "Refresh \xE0 60 Hz", "Quelvar", MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Again?", nullptr, MB_YESNO), IDYES);
    // Taking the records hands back the boxes shown so far, in order, and empties the record, so a
    // second take right after returns nothing.
    const auto boxes = platform::testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Refresh \xE0 60 Hz");
    EXPECT_EQ(boxes[0].caption, "Quelvar");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes[1].caption, "Error"); // no caption given
    EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());

    // The answer function sees each box's record, and what it returns becomes MessageBoxA's
    // result.
    platform::testing::SetMessageBoxAnswer([](const platform::testing::MessageBoxRecord& box) {
        return box.text == "Again?" ? IDNO : IDCANCEL;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Again?", "", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Other", "", MB_OKCANCEL), IDCANCEL);
}

// Holds the file-name buffer that info.lpstrFile points into. A default copy would keep pointing
// at the original's buffer, so each dialog is built in place.
struct Dialog {
    Dialog(const char* folder, DWORD size = MAX_PATH)
    {
        buffer.assign(size, '\0');
        info.lStructSize = sizeof info;
        // The filter is description and pattern pairs, each ending in a NUL, with an extra NUL
        // closing the list; index 1 picks the first pair, so only "*.boz" reaches the request.
        info.lpstrFilter = "User target settings\0*.boz\0All files\0*.*\0";
        info.nFilterIndex = 1;
        info.lpstrFile = buffer.data();
        info.nMaxFile = size;
        info.lpstrInitialDir = folder;
    }
    // Reads up to the first NUL that the dialog wrote into the buffer.
    std::string Path() const { return buffer.data(); }
    std::vector<char> buffer;
    OPENFILENAMEA info{};
};

TEST_F(Dialogs, FileDialogsListTheFolderAndReturnPaths)
{
    TempDir dir;
    std::filesystem::create_directory("UserBillboards");
    for (const char* name : {"UserBillboards/b.boz", "UserBillboards/A.BOZ", "UserBillboards/c.png"})
        std::ofstream(name) << "2\n0\n";
    platform::testing::FileDialogRecord seen;
    platform::testing::SetFileDialogAnswer([&](const platform::testing::FileDialogRecord& request) {
        seen = request;
        return std::optional<std::string>("mine.boz");
    });
    Dialog save("UserBillboards\\");
    ASSERT_TRUE(GetSaveFileNameA(&save.info));
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.folder, "UserBillboards\\");
    EXPECT_EQ(seen.patterns, std::vector<std::string>{"*.boz"});
    // The pattern matches without regard to case, as Windows' names do.
    EXPECT_EQ(seen.files, (std::vector<std::string>{"A.BOZ", "b.boz"}));
    EXPECT_EQ(save.Path(), "UserBillboards\\mine.boz");
    // "UserBillboards\" is 14 letters and a backslash, so the name starts at 15; "mine." adds 5,
    // so the extension starts at 20.
    EXPECT_EQ(save.info.nFileOffset, 15);
    EXPECT_EQ(save.info.nFileExtension, 20);

    // A default extension is added to a name without one.
    platform::testing::SetFileDialogAnswer([](const auto&) { return std::optional<std::string>("plain"); });
    // Without a trailing backslash on the folder, one is still put between the folder and the
    // name.
    Dialog withExtension("UserBillboards");
    withExtension.info.lpstrDefExt = "boz";
    ASSERT_TRUE(GetOpenFileNameA(&withExtension.info));
    EXPECT_EQ(withExtension.Path(), "UserBillboards\\plain.boz");

    // Cancel, and a path that does not fit.
    platform::testing::SetFileDialogAnswer([](const auto&) { return std::optional<std::string>(); });
    Dialog cancelled("UserBillboards\\");
    // An empty answer is a cancel: FALSE with extended error 0, which tells it apart from a
    // failure.
    EXPECT_FALSE(GetOpenFileNameA(&cancelled.info));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    platform::testing::SetFileDialogAnswer(
        [](const auto&) { return std::optional<std::string>("long-name.boz"); });
    // An 8-character buffer cannot hold "UserBillboards\long-name.boz", so the call fails with
    // FNERR_BUFFERTOOSMALL.
    Dialog tiny("UserBillboards\\", 8);
    EXPECT_FALSE(GetSaveFileNameA(&tiny.info));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(Dialogs, TheDialogWindowIsDrivenByInput)
{
    TempDir dir;
    std::filesystem::create_directory("UserBillboards");
    std::ofstream("UserBillboards/first.boz") << "2\n0\n";
    std::ofstream("UserBillboards/second.boz") << "2\n0\n";
    HWND owner = TopLevel(100, 100, 400, 300);
    // Lets the owner's creation messages be handled before the dialog's loop starts.
    platform::testing::RunUntilIdle();

    // While the dialog waits, type into it: pick the second file with the arrow keys, then Enter.
    bool ownerDisabled = false;
    int step = 0;
    // The hook runs each time the dialog's loop goes idle; the step counter makes it type only
    // once. The owner's state is read inside the hook because it is disabled only while the dialog
    // runs.
    platform::testing::SetIdleHook([&] {
        if (step++ > 0) return;
        ownerDisabled = !IsWindowEnabled(owner);
        platform::testing::PressKey(VK_DOWN);
        platform::testing::PressKey(VK_DOWN);
        platform::testing::PressKey(VK_RETURN);
    });
    Dialog open("UserBillboards\\");
    open.info.hwndOwner = owner;
    ASSERT_TRUE(GetOpenFileNameA(&open.info));
    EXPECT_EQ(open.Path(), "UserBillboards\\second.boz");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);

    // A typed name, Backspace included; Escape cancels.
    step = 0;
    platform::testing::SetIdleHook([&] {
        if (step++ > 0) return;
        // Backspace removes the "s", leaving "new"; no default extension is set here, so none is
        // added.
        platform::testing::TypeText("news");
        platform::testing::PressKey(VK_BACK);
        platform::testing::PressKey(VK_RETURN);
    });
    Dialog save("UserBillboards\\");
    ASSERT_TRUE(GetSaveFileNameA(&save.info));
    EXPECT_EQ(save.Path(), "UserBillboards\\new");
    step = 0;
    // Escape closes the dialog as a cancel, so GetSaveFileNameA returns FALSE.
    platform::testing::SetIdleHook([&] {
        if (step++ == 0) platform::testing::PressKey(VK_ESCAPE);
    });
    Dialog cancelled("UserBillboards\\");
    EXPECT_FALSE(GetSaveFileNameA(&cancelled.info));
}

} // namespace
} // namespace windows_test
