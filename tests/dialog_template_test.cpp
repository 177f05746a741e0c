// The compiled InstallDialog template, read back from the built executable.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Describes one control as the packed template should hold it. EveryFieldAsLaidOut walks the rows
// of kControls in step with the bytes, so a row fails when any of its fields differs and also when
// the control sits at another place in the template.
struct ExpectedControl {
  WORD id;
  WORD classAtom;
  const char* text;
  DWORD style;
  short x, y, cx, cy;
};

// These are the system's predefined class atoms; in a template they follow a 0xFFFF word instead
// of a class name.
constexpr WORD kButton = 0x80;
constexpr WORD kStatic = 0x82;
constexpr WORD kListBox = 0x83;

// Rows follow the template's order, not the ids, because that order also forms the radio groups.
// 0x00020000 in a style is WS_GROUP: "Small" (0x50020009) opens a group and "Big" (0x50000009)
// belongs to it, so checking one clears the other.
const ExpectedControl kControls[] = {
    {101, kListBox, "", 0x50A10003, 5, 26, 169, 57},
    {113, kButton, "Small", 0x50020009, 132, 105, 36, 28},
    {114, kButton, "Big", 0x50000009, 132, 133, 31, 26},
    {115, kButton, "Font Size", 0x50000007, 125, 81, 50, 93},
    {103, kButton, "Memory Size", 0x50030007, 5, 81, 51, 93},
    {104, kButton, "1 Meg", 0x50000009, 14, 90, 36, 27},
    {105, kButton, "2 Meg", 0x50000009, 14, 109, 34, 25},
    {106, kButton, "3 Meg", 0x50000009, 14, 127, 36, 23},
    {107, kButton, "4 Meg", 0x50000009, 14, 144, 36, 26},
    {1, kButton, "OK", 0x50030000, 27, 189, 40, 14},
    {2, kButton, "Cancel", 0x50010000, 106, 189, 40, 14},
    {102, kButton, "Monitor Type", 0x50000007, 2, 2, 177, 24},
    {110, kStatic, "", 0x50020000, 7, 12, 163, 13},
    {108, kButton, "C0000000", 0x50020009, 69, 94, 48, 23},
    {109, kButton, "D0000000", 0x50000009, 69, 118, 48, 23},
    {111, kButton, "E0000000", 0x50000009, 69, 142, 48, 24},
    {112, kButton, "Memory Base", 0x50010007, 63, 82, 58, 93},
};

// Reads the fields of a packed template in order.
struct Reader {
  const BYTE* p;
  // Copied with memcpy because nothing guarantees that p is aligned for the type being read.
  WORD Word() {
    WORD w;
    std::memcpy(&w, p, 2);
    p += 2;
    return w;
  }
  DWORD Dword() {
    DWORD d;
    std::memcpy(&d, p, 4);
    p += 4;
    return d;
  }
  short Short() { return static_cast<short>(Word()); }
  // A text of UTF-16 characters; this template's are all ASCII.
  std::string Text() {
    std::string s;
    // The closing zero is consumed too, which leaves p on the next field; an empty text costs one
    // word.
    for (WORD c = Word(); c != 0; c = Word()) s += static_cast<char>(c);
    return s;
  }
  // Alignment counts from the start of the template, not from address zero. Here the font name
  // ends at offset 98, so the first control starts at 100.
  void AlignDword(const BYTE* base) {
    while ((p - base) % 4 != 0) ++p;
  }
};

class DialogTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data, the executable's resources can be read without running its code.
    module = LoadLibraryExA(TQ_APP_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << TQ_APP_EXE;
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, and module is null then.
    if (module) FreeLibrary(module);
  }
  HMODULE module = nullptr;
};

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR context) {
  // A resource known by number carries that number in the pointer itself, so reading it as a
  // string would crash; such entries are skipped.
  if (!IS_INTRESOURCE(name)) reinterpret_cast<std::vector<std::string>*>(context)->push_back(name);
  return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR context) {
  reinterpret_cast<std::vector<WORD>*>(context)->push_back(language);
  return TRUE;
}

TEST_F(DialogTemplate, NameAndLanguage) {
  std::vector<std::string> names;
  EnumResourceNamesA(module, RT_DIALOG, CollectName, reinterpret_cast<LONG_PTR>(&names));
  // Comparing the whole list also catches a second named dialog. The name is stored in capitals,
  // yet lookups ignore case.
  EXPECT_EQ(names, std::vector<std::string>{"INSTALLDIALOG"});
  std::vector<WORD> languages;
  EnumResourceLanguagesA(module, RT_DIALOG, "InstallDialog", CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, std::vector<WORD>{0});
}

TEST_F(DialogTemplate, EveryFieldAsLaidOut) {
  HRSRC resource = FindResourceA(module, "InstallDialog", RT_DIALOG);
  ASSERT_NE(resource, nullptr);
  const BYTE* base = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
  ASSERT_NE(base, nullptr);
  Reader r{base};
  // An extended template has a different header, and every later read would be out of step.
  ASSERT_NE(r.Word() | (r.Word() << 16), 0xFFFF0001u) << "a DLGTEMPLATEEX";
  // The check has consumed the style, so reading starts again from the first byte.
  r.p = base;
  EXPECT_EQ(r.Dword(), 0x90C000C0u);  // style
  EXPECT_EQ(r.Dword(), 0u);           // extended style
  const WORD count = r.Word();
  EXPECT_EQ(count, 17);
  EXPECT_EQ(r.Short(), 93);
  EXPECT_EQ(r.Short(), 39);
  EXPECT_EQ(r.Short(), 180);
  EXPECT_EQ(r.Short(), 209);
  EXPECT_EQ(r.Word(), 0) << "menu";
  EXPECT_EQ(r.Word(), 0) << "window class";
  EXPECT_EQ(r.Text(), "Additional Information");
  EXPECT_EQ(r.Word(), 8) << "point size";
  EXPECT_EQ(r.Text(), "MS Sans Serif");

  // A different count would send the loop past the last control or leave some unchecked.
  ASSERT_EQ(count, sizeof kControls / sizeof kControls[0]);
  for (const ExpectedControl& c : kControls) {
    SCOPED_TRACE(c.id);
    r.AlignDword(base);
    EXPECT_EQ(r.Dword(), c.style);
    EXPECT_EQ(r.Dword(), 0u);
    EXPECT_EQ(r.Short(), c.x);
    EXPECT_EQ(r.Short(), c.y);
    EXPECT_EQ(r.Short(), c.cx);
    EXPECT_EQ(r.Short(), c.cy);
    EXPECT_EQ(r.Word(), c.id);
    EXPECT_EQ(r.Word(), 0xFFFF) << "class given by atom";
    EXPECT_EQ(r.Word(), c.classAtom);
    // Peeks at the first word, since 0xFFFF would announce a resource number instead of
    // characters, then steps back to read the text whole.
    const BYTE* text = r.p;
    EXPECT_NE(r.Word(), 0xFFFF) << "text given as a string";
    r.p = text;
    EXPECT_EQ(r.Text(), c.text);
    EXPECT_EQ(r.Word(), 0) << "creation data";
  }
}

TEST_F(DialogTemplate, CarriesAVersion) { EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1), RT_VERSION), nullptr); }

}  // namespace
