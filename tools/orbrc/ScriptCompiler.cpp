// Compiles the statements of one resource script into resources.
#include "tools/orbrc/ScriptCompiler.h"

#include "host/base/CodePage.h"
#include "tools/orbrc/ByteBuffer.h"
#include "tools/orbrc/Constants.h"
#include "tools/orbrc/DialogTemplate.h"
#include "tools/orbrc/Expression.h"
#include "tools/orbrc/Preprocessor.h"
#include "tools/orbrc/ResourceWriter.h"
#include "tools/orbrc/VersionInfo.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace orbrc {

namespace {

// Resource types by number, as Windows numbers them.
constexpr std::uint16_t RT_ICON = 3;
constexpr std::uint16_t RT_BITMAP = 2;
constexpr std::uint16_t RT_DIALOG = 5;
constexpr std::uint16_t RT_STRING = 6;
constexpr std::uint16_t RT_ACCELERATOR = 9;
constexpr std::uint16_t RT_RCDATA = 10;
constexpr std::uint16_t RT_GROUP_ICON = 14;
constexpr std::uint16_t RT_VERSION = 16;

constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
// Contains the WS_BORDER bit (0x00800000), so a caption brings the border with it.
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_GROUP = 0x00020000;
constexpr std::uint32_t WS_TABSTOP = 0x00010000;
// Says that a dialog template carries font data; DialogResource sets it whenever a FONT was given.
constexpr std::uint32_t DS_SETFONT = 0x40;

// Accelerator flags (ACCELTABLEENTRY.fFlags).
constexpr std::uint16_t FVIRTKEY = 0x01;
constexpr std::uint16_t FNOINVERT = 0x02;
constexpr std::uint16_t FSHIFT = 0x04;
constexpr std::uint16_t FCONTROL = 0x08;
constexpr std::uint16_t FALT = 0x10;
// Marks the last entry of an accelerator table, which stores no count.
constexpr std::uint16_t kLastAccelerator = 0x80;

enum class ControlForm {
    Text,    // text, id, x, y, cx, cy [, style [, exstyle [, help]]]
    NoText,  // id, x, y, cx, cy [, style [, exstyle [, help]]]
    Icon,    // text, id, x, y [, cx, cy [, style [, exstyle [, help]]]]
    Generic, // CONTROL text, id, class, style, x, y, cx, cy [, exstyle [, help]]
};

// classOrdinal is used by the forms whose keyword fixes the class; for Generic the class comes
// from the statement, which is why the CONTROL row holds 0.
struct ControlKind {
    const char* keyword;
    ControlForm form;
    std::uint16_t classOrdinal; // 0x80 BUTTON, 0x81 EDIT, 0x82 STATIC, 0x83 LISTBOX, 0x85 COMBOBOX
    std::uint32_t style;        // the statement's own style; WS_CHILD | WS_VISIBLE come on top
};

// Searched by keyword for each statement inside a dialog's block. ICON here is the dialog control
// and does not meet the resource type of that name, which Statement handles. A new control of an
// existing form needs only a row here.
constexpr ControlKind kControls[] = {
    {"CONTROL", ControlForm::Generic, 0, 0},
    {"LTEXT", ControlForm::Text, 0x82, 0x0000 | WS_GROUP},
    {"CTEXT", ControlForm::Text, 0x82, 0x0001 | WS_GROUP},
    {"RTEXT", ControlForm::Text, 0x82, 0x0002 | WS_GROUP},
    {"ICON", ControlForm::Icon, 0x82, 0x0003},
    {"PUSHBUTTON", ControlForm::Text, 0x80, 0x0000 | WS_TABSTOP},
    {"DEFPUSHBUTTON", ControlForm::Text, 0x80, 0x0001 | WS_TABSTOP},
    {"CHECKBOX", ControlForm::Text, 0x80, 0x0002 | WS_TABSTOP},
    {"AUTOCHECKBOX", ControlForm::Text, 0x80, 0x0003 | WS_TABSTOP},
    {"RADIOBUTTON", ControlForm::Text, 0x80, 0x0004 | WS_TABSTOP},
    {"AUTORADIOBUTTON", ControlForm::Text, 0x80, 0x0009 | WS_TABSTOP},
    {"GROUPBOX", ControlForm::Text, 0x80, 0x0007},
    {"EDITTEXT", ControlForm::NoText, 0x81, 0x0000 | WS_BORDER | WS_TABSTOP},
    {"LISTBOX", ControlForm::NoText, 0x83, 0x0001 | WS_BORDER},
    {"COMBOBOX", ControlForm::NoText, 0x85, 0x0001 | WS_TABSTOP},
};

// Keywords of memory options that old scripts carry and that mean nothing today.
constexpr const char* kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                          "PURE",    "IMPURE",     "SHARED", "NONSHARED"};

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Reads statements one after another from tokens_ and hands finished resources to writer_. Control
// goes from Run to Statement, which picks a method by the type keyword; that method consumes its
// whole statement and ends in Add. Strings are the exception: they gather in stringBlocks_ and are
// written at the end. The first error leaves as a CompileError and ends the run. Output is
// complete only after Run has returned.
class Compiler {
public:
    explicit Compiler(const CompileOptions& options) : tokens_(options.includeDirectories, options.defines) {
        tokens_.Open(options.script);
    }

    // String tables wait until the script has been read, since several STRINGTABLE statements may
    // fill the same block of 16.
    void Run() {
        while (tokens_.Peek().kind != Token::Kind::End)
            Statement();
        WriteStringTables();
    }

    std::vector<std::uint8_t> Output() const { return writer_.Serialize(); }
    std::set<std::string> Dependencies() const { return tokens_.FilesRead(); }

private:
    using StringBlock = std::array<std::optional<std::u16string>, 16>;

    // Does not return, which lets methods such as NameFrom end in Fail without a return value.
    [[noreturn]] void Fail(const Token& at, const std::string& message) {
        throw CompileError{at.place, message};
    }

    static std::string Describe(const Token& token) {
        switch (token.kind) {
        case Token::Kind::End:
            return "the end of the script";
        case Token::Kind::String:
            return "a string";
        case Token::Kind::Number:
            return "the number " + token.text;
        default:
            return "'" + token.text + "'";
        }
    }

    void ExpectPunct(const char* punct) {
        Token token = tokens_.Next();
        if (!token.IsPunct(punct))
            Fail(token, std::string("expected '") + punct + "', found " + Describe(token));
    }
    // Optional values hang on this: a comma that was skipped usually commits the caller to reading
    // a value after it.
    bool SkipComma() {
        if (!tokens_.Peek().IsPunct(","))
            return false;
        tokens_.Next();
        return true;
    }
    bool PeekBegin() {
        const Token& t = tokens_.Peek();
        return t.IsKeyword("BEGIN") || t.IsPunct("{");
    }
    bool PeekEnd() {
        const Token& t = tokens_.Peek();
        return t.IsKeyword("END") || t.IsPunct("}");
    }
    void ExpectBegin() {
        Token token = tokens_.Next();
        if (!token.IsKeyword("BEGIN") && !token.IsPunct("{"))
            Fail(token, "expected BEGIN, found " + Describe(token));
    }
    // Throws if the script is over and otherwise does nothing; it does not look for END. The error
    // names the line where the block was opened, because the end of the script says little about
    // which block is still open.
    void ExpectEndOfBlock(const Token& opening) {
        if (tokens_.Peek().kind == Token::Kind::End)
            Fail(opening, "BEGIN without END");
    }

    // WindowsConstant resolves names left after macro expansion, so a script's own #define of such
    // a name wins.
    std::int64_t Number() { return ReadExpression(tokens_, WindowsConstant).value; }
    // A number that must fit `bits` bits (as unsigned, or as signed when negative).
    std::int64_t NumberOfWidth(int bits, const char* what) {
        Token at = tokens_.Peek();
        std::int64_t value = Number();
        std::int64_t low = -(std::int64_t{1} << (bits - 1));
        // For 16 bits the range is -32768 to 65535, so both -1 and 0xFFFF pass; a cast to 16 bits
        // gives them the same value.
        std::int64_t high = (std::int64_t{1} << bits) - 1;
        if (value < low || value > high)
            Fail(at, std::string(what) + " " + std::to_string(value) + " does not fit " +
                         std::to_string(bits) + " bits");
        return value;
    }
    // Signed only, unlike NumberOfWidth(16): 40000 is refused here, where the cast would make it
    // negative.
    std::int16_t Coordinate() {
        Token at = tokens_.Peek();
        std::int64_t value = Number();
        if (value < -32768 || value > 32767)
            Fail(at, "coordinate " + std::to_string(value) + " does not fit 16 bits");
        return static_cast<std::int16_t>(value);
    }

    // A style: terms joined by '|', where "NOT term" clears the term's bits from what is there.
    std::uint32_t Style(std::uint32_t style) {
        // Terms apply from left to right to the style passed in. Starting from 0x50000000, "NOT
        // 0x10000000 | 1" gives 0x40000000 and then 0x40000001. Callers that pass 0 replace the
        // style; those that pass defaults let the script clear them.
        while (true) {
            bool clear = tokens_.Peek().IsKeyword("NOT");
            if (clear)
                tokens_.Next();
            auto term = static_cast<std::uint32_t>(ReadExpression(tokens_, WindowsConstant, 4).value);
            style = clear ? style & ~term : style | term;
            if (!tokens_.Peek().IsPunct("|"))
                return style;
            tokens_.Next();
        }
    }

    // Decodes the token's bytes with the code page stamped on it when it was scanned. The first
    // call only measures, the second fills the buffer; lengths are explicit, so embedded zero
    // characters survive and no terminator is added. MB_ERR_INVALID_CHARS makes bad bytes an error
    // instead of replacement characters.
    std::u16string Utf16(const Token& token) {
        // An empty string is settled here because the Windows function of that name fails on a
        // length of 0, which would be reported as invalid text.
        if (token.text.empty())
            return {};
        int length = static_cast<int>(token.text.size());
        int needed = host::MultiByteToWideChar(token.codePage, host::MB_ERR_INVALID_CHARS, token.text.data(),
                                               length, nullptr, 0);
        if (needed <= 0)
            Fail(token, "string is not valid text in code page " + std::to_string(token.codePage));
        std::u16string text(static_cast<std::size_t>(needed), u'\0');
        host::MultiByteToWideChar(token.codePage, host::MB_ERR_INVALID_CHARS, token.text.data(), length,
                                  text.data(), needed);
        return text;
    }

    // The low ten bits are the primary language; 0x11 is Japanese, so 0x0411 selects 932, and
    // other languages get 1252.
    static unsigned CodePageOf(std::uint16_t language) { return (language & 0x3FF) == 0x11 ? 932 : 1252; }

    // Converts in the same two steps as Utf16, but towards the code page of the resource's
    // language. usedDefault reports that a character had to be substituted, and that is treated as
    // an error so that no text is changed silently.
    std::string Narrow(const std::u16string& text, std::uint16_t language, const Token& at) {
        if (text.empty())
            return {};
        unsigned codePage = CodePageOf(language);
        int length = static_cast<int>(text.size());
        host::BOOL usedDefault = host::FALSE;
        int needed =
            host::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, &usedDefault);
        std::string bytes(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
        if (needed > 0)
            host::WideCharToMultiByte(codePage, 0, text.data(), length, bytes.data(), needed, nullptr,
                                      &usedDefault);
        if (needed <= 0 || usedDefault)
            Fail(at, "string has characters that code page " + std::to_string(codePage) + " lacks");
        return bytes;
    }

    // Looks next to the file that contains the statement, then in the include directories. The
    // path is noted as a dependency after the checks, so icons, bitmaps and data files are listed
    // along with the script's includes.
    std::vector<std::uint8_t> ReadFileBytes(const Token& nameToken) {
        std::string path = tokens_.FindFile(nameToken.text, nameToken.place);
        // Only a file's bytes: a directory named by its absolute path opens but cannot be read.
        std::error_code error;
        std::ifstream in(path, std::ios::binary);
        if (!in || !std::filesystem::is_regular_file(path, error))
            Fail(nameToken, "cannot read \"" + nameToken.text + "\"");
        tokens_.NoteDependency(path);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
    }

    void Add(ResourceName type, ResourceName name, std::uint16_t language, std::vector<std::uint8_t> data,
             const Token& at) {
        writer_.Add({std::move(type), std::move(name), language, std::move(data), at.place});
    }

    // Packs a Windows language id: "0x11, 1" gives 1 << 10 | 0x11 = 0x0411.
    std::uint16_t Language() {
        auto primary = static_cast<std::uint16_t>(NumberOfWidth(10, "language"));
        ExpectPunct(",");
        auto sub = static_cast<std::uint16_t>(NumberOfWidth(6, "sublanguage"));
        return static_cast<std::uint16_t>((sub << 10) | primary);
    }

    // Options between a resource's type and its data; LANGUAGE changes this resource's language only.
    void ResourceOptions(std::uint16_t& language) {
        while (true) {
            // The reference dies with the next tokens_.Next(), so all tests on t come before it in
            // each branch.
            const Token& t = tokens_.Peek();
            bool memory = false;
            for (const char* option : kMemoryOptions)
                memory = memory || t.IsKeyword(option);
            if (memory) {
                tokens_.Next();
            } else if (t.IsKeyword("LANGUAGE")) {
                tokens_.Next();
                language = Language();
            } else if (t.IsKeyword("CHARACTERISTICS") || t.IsKeyword("VERSION")) {
                tokens_.Next();
                Number();
            } else {
                return;
            }
        }
    }

    // Used for types as well as names. Numbers and identifiers with a known constant become ids;
    // other identifiers and strings become upper-cased text. A quoted "5" therefore stays a text
    // name, distinct from the id 5.
    ResourceName NameFrom(const Token& token) {
        if (token.kind == Token::Kind::Number) {
            if (token.value == 0 || token.value > 0xFFFF)
                Fail(token, "resource id " + token.text + " is not between 1 and 65535");
            return ResourceName::Id(static_cast<std::uint16_t>(token.value));
        }
        // Windows' own constants name numbers (VS_VERSION_INFO is 1), as their headers would define them.
        if (token.kind == Token::Kind::Identifier) {
            // A constant outside 1 to 65535 cannot be an id, so the identifier is then kept as
            // text.
            if (auto value = WindowsConstant(token.text); value && *value > 0 && *value <= 0xFFFF)
                return ResourceName::Id(static_cast<std::uint16_t>(*value));
            return ResourceName::Text(token.text);
        }
        if (token.kind == Token::Kind::String && !token.text.empty())
            return ResourceName::Text(token.text);
        Fail(token, "expected a resource name, found " + Describe(token));
    }

    // Reads one whole statement. LANGUAGE and STRINGTABLE have no name in front, so they are
    // tested first; NameFrom would accept them as names.
    void Statement() {
        Token first = tokens_.Next();
        if (first.IsKeyword("LANGUAGE")) {
            // Holds for the statements that follow, up to the next LANGUAGE; each resource copies
            // it into a local that its own LANGUAGE option may change.
            language_ = Language();
            return;
        }
        if (first.IsKeyword("STRINGTABLE")) {
            StringTable(first);
            return;
        }
        ResourceName name = NameFrom(first);
        Token type = tokens_.Next();
        if (type.kind == Token::Kind::End)
            Fail(type, "resource " + name.Describe() + " has no type");
        std::uint16_t language = language_;
        // These types branch off before ResourceOptions, since their methods read the options
        // themselves, starting from language_.
        if (type.IsKeyword("DIALOG") || type.IsKeyword("DIALOGEX"))
            return DialogResource(name, type, type.IsKeyword("DIALOGEX"));
        if (type.IsKeyword("VERSIONINFO"))
            return VersionResource(name, type);
        if (type.IsKeyword("ACCELERATORS"))
            return AcceleratorResource(name, type);
        // Named one by one so that they fail here with a clear message; as plain identifiers they
        // would otherwise pass below as user-defined types.
        if (type.IsKeyword("MENU") || type.IsKeyword("MENUEX") || type.IsKeyword("CURSOR") ||
            type.IsKeyword("FONT") || type.IsKeyword("MESSAGETABLE"))
            Fail(type, Upper(type.text) + " resources are not supported");
        ResourceOptions(language);
        if (type.IsKeyword("BITMAP"))
            return BitmapResource(name, language);
        if (type.IsKeyword("ICON"))
            return IconResource(name, language);
        ResourceName typeName;
        if (type.IsKeyword("RCDATA"))
            typeName = ResourceName::Id(RT_RCDATA);
        else if (type.kind == Token::Kind::Number)
            typeName = NameFrom(type);
        else if (type.kind == Token::Kind::Identifier || type.kind == Token::Kind::String)
            typeName = NameFrom(type); // WAVE, RC_EMF ...
        else
            Fail(type, "expected a resource type, found " + Describe(type));
        DataResource(typeName, name, language, type);
    }

    // Stores strings without writing them. An id goes to block id / 16 + 1, slot id % 16: id 17 is
    // slot 1 of block 2, and id 65535 is slot 15 of block 4096.
    void StringTable(const Token& keyword) {
        std::uint16_t language = language_;
        ResourceOptions(language);
        ExpectBegin();
        while (!PeekEnd()) {
            ExpectEndOfBlock(keyword);
            Token at = tokens_.Peek();
            std::int64_t id = Number();
            if (id < 0 || id > 0xFFFF)
                Fail(at, "string id " + std::to_string(id) + " is not between 0 and 65535");
            SkipComma();
            Token text = tokens_.Next();
            if (text.kind != Token::Kind::String)
                Fail(text, "expected the string of id " + std::to_string(id) + ", found " + Describe(text));
            // The language is part of the key, so the same id may appear once per language.
            auto key = std::make_pair(language, static_cast<std::uint16_t>(id / 16 + 1));
            auto& slot = stringBlocks_[key][static_cast<std::size_t>(id % 16)];
            // The slot is an optional, so an empty string counts as defined and a second one for
            // its id is still caught.
            if (slot)
                Fail(at, "string " + std::to_string(id) + " is defined twice");
            slot = Utf16(text);
            // emplace keeps the first string's token for each block; it supplies the place if the
            // whole block turns out to be a duplicate resource.
            stringPlaces_.emplace(key, at);
        }
        tokens_.Next();
    }

    // String tables are stored as blocks of 16: block n holds ids (n - 1) * 16 to n * 16 - 1, each a
    // WORD length and that many UTF-16 characters, without NUL.
    void WriteStringTables() {
        // Each block is written with 16 entries, absent ones as length 0, because a string is
        // found by counting entries from the start of its block.
        for (const auto& [key, block] : stringBlocks_) {
            ByteBuffer out;
            for (const auto& text : block) {
                out.U16(static_cast<std::uint16_t>(text ? text->size() : 0));
                if (text)
                    for (char16_t c : *text)
                        out.U16(c);
            }
            Add(ResourceName::Id(RT_STRING), ResourceName::Id(key.second), key.first, out.Take(),
                stringPlaces_.at(key));
        }
    }

    // A number stands for a resource id, such as that of the icon in an ICON control, and is kept
    // as an ordinal. A bare name that no macro replaced is an error.
    NameOrOrdinal ControlText() {
        Token token = tokens_.Next();
        NameOrOrdinal text;
        if (token.kind == Token::Kind::String) {
            text.text = Utf16(token);
        } else if (token.kind == Token::Kind::Number) {
            text.isOrdinal = true;
            text.ordinal = static_cast<std::uint16_t>(token.value);
        } else {
            Fail(token, "expected the control's text, found " + Describe(token));
        }
        return text;
    }

    // The predefined classes are stored as ordinals, whatever their case and with or without
    // quotes; another name is kept as typed, since upper-casing is only for the comparison.
    NameOrOrdinal ControlClass() {
        Token token = tokens_.Next();
        if (token.kind != Token::Kind::String && token.kind != Token::Kind::Identifier)
            Fail(token, "expected a window class, found " + Describe(token));
        static const std::pair<const char*, std::uint16_t> predefined[] = {
            {"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
            {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85},
        };
        NameOrOrdinal windowClass;
        for (const auto& [name, ordinal] : predefined) {
            if (Upper(token.text) == name) {
                windowClass.isOrdinal = true;
                windowClass.ordinal = ordinal;
                return windowClass;
            }
        }
        windowClass.text = Utf16(token);
        return windowClass;
    }

    // Reads the values in the order that ControlForm gives. The style starts with the child,
    // visible and keyword bits, and Style works on top of that, so a script can drop one with NOT.
    // extended marks a DIALOGEX, which allows 32-bit ids and a help id.
    DialogItem Control(const Token& keyword, const ControlKind& kind, bool extended) {
        DialogItem item;
        std::uint32_t style = WS_CHILD | WS_VISIBLE | kind.style;
        if (kind.form != ControlForm::NoText) {
            item.title = ControlText();
            ExpectPunct(",");
        }
        Token idAt = tokens_.Peek();
        std::int64_t id = Number();
        // Negative ids are allowed because -1 is common for controls that are not addressed: it is
        // stored as 0xFFFF in a DIALOG and as 0xFFFFFFFF in a DIALOGEX.
        if (id < -0x80000000LL || id > 0xFFFFFFFFLL || (!extended && (id < -32768 || id > 0xFFFF)))
            Fail(idAt, "control id " + std::to_string(id) + " is out of range");
        item.id = static_cast<std::uint32_t>(extended ? id : (id & 0xFFFF));
        ExpectPunct(",");
        if (kind.form == ControlForm::Generic) {
            item.windowClass = ControlClass();
            ExpectPunct(",");
            // CONTROL has its style before the coordinates, so the optional style further down is
            // skipped for it.
            style = Style(style);
            ExpectPunct(",");
        } else {
            item.windowClass.isOrdinal = true;
            item.windowClass.ordinal = kind.classOrdinal;
        }
        item.x = Coordinate();
        ExpectPunct(",");
        item.y = Coordinate();
        bool sized = kind.form != ControlForm::Icon;
        // An ICON may stop after y, leaving the size as DialogItem sets it. A comma here means
        // that cx and cy follow, and a style can come only after them.
        if (!sized && SkipComma()) {
            sized = true;
        } else if (sized) {
            ExpectPunct(",");
        }
        if (sized) {
            item.cx = Coordinate();
            ExpectPunct(",");
            item.cy = Coordinate();
            if (kind.form != ControlForm::Generic && SkipComma())
                style = Style(style);
            if (SkipComma())
                item.exStyle = static_cast<std::uint32_t>(Style(0));
            if (extended && SkipComma())
                item.helpId = static_cast<std::uint32_t>(Number());
        }
        if (tokens_.Peek().IsPunct(","))
            Fail(tokens_.Peek(), std::string("too many values for ") + Upper(keyword.text));
        item.style = style;
        return item;
    }

    // Reads position and size, then options in any order up to BEGIN, then one control per turn.
    // keyword supplies the place for a missing END and for a duplicate dialog.
    void DialogResource(const ResourceName& name, const Token& keyword, bool extended) {
        Dialog dialog;
        dialog.extended = extended;
        std::uint16_t language = language_;
        ResourceOptions(language);
        dialog.x = Coordinate();
        ExpectPunct(",");
        dialog.y = Coordinate();
        ExpectPunct(",");
        dialog.cx = Coordinate();
        ExpectPunct(",");
        dialog.cy = Coordinate();
        if (extended && SkipComma())
            dialog.helpId = static_cast<std::uint32_t>(Number());
        // Used only if there is no STYLE, which replaces it altogether.
        std::uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        bool caption = false;
        while (!PeekBegin()) {
            Token option = tokens_.Next();
            if (option.IsKeyword("STYLE")) {
                style = Style(0);
            } else if (option.IsKeyword("EXSTYLE")) {
                dialog.exStyle = Style(0);
            } else if (option.IsKeyword("CAPTION")) {
                Token text = tokens_.Next();
                if (text.kind != Token::Kind::String)
                    Fail(text, "CAPTION needs a string");
                dialog.caption = Utf16(text);
                caption = true;
            } else if (option.IsKeyword("FONT")) {
                dialog.hasFont = true;
                dialog.pointSize = static_cast<std::uint16_t>(NumberOfWidth(16, "point size"));
                ExpectPunct(",");
                Token face = tokens_.Next();
                if (face.kind != Token::Kind::String)
                    Fail(face, "FONT needs a face name");
                dialog.face = Utf16(face);
                // Weight, italic and charset belong to DIALOGEX; after a DIALOG's FONT a further
                // comma fails as an unknown option.
                if (extended && SkipComma()) {
                    dialog.weight = static_cast<std::uint16_t>(NumberOfWidth(16, "weight"));
                    if (SkipComma())
                        dialog.italic = static_cast<std::uint8_t>(NumberOfWidth(8, "italic"));
                    if (SkipComma())
                        dialog.charset = static_cast<std::uint8_t>(NumberOfWidth(8, "charset"));
                }
            } else if (option.IsKeyword("MENU") || option.IsKeyword("CLASS")) {
                Token value = tokens_.Next();
                NameOrOrdinal& field = option.IsKeyword("MENU") ? dialog.menu : dialog.windowClass;
                if (value.kind == Token::Kind::Number) {
                    field.isOrdinal = true;
                    field.ordinal = static_cast<std::uint16_t>(value.value);
                } else if (value.kind == Token::Kind::String || value.kind == Token::Kind::Identifier) {
                    field.text = Utf16(value);
                } else {
                    Fail(value, Upper(option.text) + " needs a name");
                }
            } else if (option.IsKeyword("LANGUAGE")) {
                language = Language();
            } else if (option.IsKeyword("CHARACTERISTICS") || option.IsKeyword("VERSION")) {
                Number();
            } else {
                Fail(option, "expected a dialog option or BEGIN, found " + Describe(option));
            }
        }
        // Added after the loop, so that a STYLE standing after CAPTION or FONT cannot drop the
        // bits: STYLE 0x80000000 with a CAPTION gives 0x80C00000 in either order.
        if (caption)
            style |= WS_CAPTION;
        if (dialog.hasFont)
            style |= DS_SETFONT;
        dialog.style = style;
        ExpectBegin();
        while (!PeekEnd()) {
            ExpectEndOfBlock(keyword);
            Token statement = tokens_.Next();
            const ControlKind* kind = nullptr;
            for (const ControlKind& candidate : kControls)
                if (statement.IsKeyword(candidate.keyword))
                    kind = &candidate;
            if (kind == nullptr)
                Fail(statement, "expected a control statement, found " + Describe(statement));
            dialog.items.push_back(Control(statement, *kind, extended));
        }
        tokens_.Next();
        Add(ResourceName::Id(RT_DIALOG), name, language, SerializeDialog(dialog), keyword);
    }

    void BitmapResource(const ResourceName& name, std::uint16_t language) {
        Token file = tokens_.Next();
        if (file.kind != Token::Kind::String)
            Fail(file, "BITMAP needs a file name");
        auto bytes = ReadFileBytes(file);
        // A .bmp file is a 14-byte BITMAPFILEHEADER ("BM") and the bitmap itself, which is what
        // Windows keeps: BITMAPINFOHEADER (40 bytes or more) or BITMAPCOREHEADER (12), colours, bits.
        if (bytes.size() < 18 || bytes[0] != 'B' || bytes[1] != 'M')
            Fail(file, "\"" + file.text + "\" is not a .bmp file");
        // Bytes 14 to 17 are the header's own size, low byte first; the check for 18 bytes makes
        // them readable. The last byte is widened before the shift, since shifting it as an int
        // could reach the sign bit.
        std::uint32_t headerSize =
            bytes[14] | bytes[15] << 8 | bytes[16] << 16 | static_cast<std::uint32_t>(bytes[17]) << 24;
        // A header of 40 bytes or more has to fit in what follows the first 14: a 54-byte file
        // leaves room for exactly 40.
        if (headerSize != 12 && (headerSize < 40 || headerSize > bytes.size() - 14))
            Fail(file, "\"" + file.text + "\" has an unknown bitmap header of " + std::to_string(headerSize) +
                           " bytes");
        bytes.erase(bytes.begin(), bytes.begin() + 14);
        Add(ResourceName::Id(RT_BITMAP), name, language, std::move(bytes), file);
    }

    // Splits the file into one RT_ICON resource per image and an RT_GROUP_ICON that lists them.
    // The script's name goes to the group; the images get numbers from UnusedId and share the
    // group's language.
    void IconResource(const ResourceName& name, std::uint16_t language) {
        Token file = tokens_.Next();
        if (file.kind != Token::Kind::String)
            Fail(file, "ICON needs a file name");
        auto bytes = ReadFileBytes(file);
        auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); };
        auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
        // ICONDIR: reserved 0, type 1, count; then 16-byte entries pointing at the images.
        if (bytes.size() < 6 || u16(0) != 0 || u16(2) != 1 || u16(4) == 0 || bytes.size() < 6 + 16u * u16(4))
            Fail(file, "\"" + file.text + "\" is not a .ico file");
        std::uint16_t count = u16(4);
        ByteBuffer group; // GRPICONDIR and 14-byte GRPICONDIRENTRYs naming RT_ICON resources
        group.U16(0);
        group.U16(1);
        group.U16(count);
        for (std::uint16_t i = 0; i < count; ++i) {
            std::size_t entry = 6 + 16u * i;
            std::uint32_t size = u32(entry + 8);
            std::uint32_t offset = u32(entry + 12);
            // offset is compared first so that the subtraction cannot go below zero; testing
            // offset + size instead could wrap in 32 bits and let a bad entry pass.
            if (offset > bytes.size() || bytes.size() - offset < size || size == 0)
                Fail(file, "\"" + file.text + "\" has an image outside the file");
            // Each image is added before the next number is asked for, which is what makes the
            // numbers differ.
            std::uint16_t imageId = writer_.UnusedId(ResourceName::Id(RT_ICON));
            Add(ResourceName::Id(RT_ICON), ResourceName::Id(imageId), language,
                std::vector<std::uint8_t>(bytes.begin() + offset, bytes.begin() + offset + size), file);
            for (std::size_t b = 0; b < 4; ++b)
                group.U8(bytes[entry + b]); // width, height, colours, reserved
            group.U16(u16(entry + 4));      // planes
            group.U16(u16(entry + 6));      // bit count
            group.U32(size);
            // The file's entry ends in a 4-byte offset and the group's in this 2-byte id, which is
            // why 16 bytes become 14.
            group.U16(imageId);
        }
        Add(ResourceName::Id(RT_GROUP_ICON), name, language, group.Take(), file);
    }

    // RCDATA and user-defined types: a file's bytes, or inline numbers (WORDs, or DWORDs with an L
    // suffix) and strings (no NUL is added).
    void DataResource(const ResourceName& type, const ResourceName& name, std::uint16_t language,
                      const Token& keyword) {
        // A string in front of a block is a file name; inside a block it is data.
        if (tokens_.Peek().kind == Token::Kind::String) {
            Token file = tokens_.Next();
            Add(type, name, language, ReadFileBytes(file), file);
            return;
        }
        if (!PeekBegin())
            Fail(tokens_.Peek(), "expected a file name or BEGIN, found " + Describe(tokens_.Peek()));
        tokens_.Next();
        ByteBuffer data;
        while (!PeekEnd()) {
            ExpectEndOfBlock(keyword);
            if (tokens_.Peek().kind == Token::Kind::String) {
                Token text = tokens_.Next();
                // Goes through UTF-16 whatever the prefix, so the script's code page need not be
                // the resource's: a UTF-8 "é" in an English resource becomes the single byte 0xE9.
                std::u16string wide = Utf16(text);
                if (text.isWide)
                    for (char16_t c : wide)
                        data.U16(c);
                else
                    data.Append(Narrow(wide, language, text));
            } else {
                // Without L the low 16 bits are kept, so 0x12345 is stored as 0x2345.
                ExpressionValue value = ReadExpression(tokens_, WindowsConstant);
                if (value.isLong)
                    data.U32(static_cast<std::uint32_t>(value.value));
                else
                    data.U16(static_cast<std::uint16_t>(value.value));
            }
            // Checked again after the value, or a script that stops here would be reported as
            // lacking a comma. A comma before END is accepted, as the loop then simply ends.
            ExpectEndOfBlock(keyword);
            if (!PeekEnd())
                ExpectPunct(",");
        }
        tokens_.Next();
        Add(type, name, language, data.Take(), keyword);
    }

    // ACCELERATORS: event, id [, VIRTKEY | ASCII] [, NOINVERT] [, ALT] [, SHIFT] [, CONTROL], stored as
    // ACCELTABLEENTRY { WORD fFlags; WORD wAnsi; WORD wId; WORD padding }, the last with 0x80.
    void AcceleratorResource(const ResourceName& name, const Token& keyword) {
        std::uint16_t language = language_;
        ResourceOptions(language);
        ExpectBegin();
        ByteBuffer table;
        std::size_t lastFlags = 0;
        bool any = false;
        while (!PeekEnd()) {
            ExpectEndOfBlock(keyword);
            Token event = tokens_.Peek();
            std::uint32_t key = 0;
            bool isString = event.kind == Token::Kind::String;
            if (isString) {
                tokens_.Next();
                // "^C" is Ctrl+C as a control character: 'C' - 'A' + 1 = 3. A single character is
                // taken as its byte value.
                if (event.text.size() == 2 && event.text[0] == '^' &&
                    std::isalpha(static_cast<unsigned char>(event.text[1])))
                    key = static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(event.text[1])) -
                                                     'A' + 1);
                else if (event.text.size() == 1)
                    key = static_cast<unsigned char>(event.text[0]);
                else
                    Fail(event, "an accelerator key is one character or ^ and a letter");
            } else {
                key = static_cast<std::uint32_t>(NumberOfWidth(16, "key"));
            }
            ExpectPunct(",");
            auto id = static_cast<std::uint16_t>(NumberOfWidth(16, "command id"));
            std::uint16_t flags = 0;
            while (SkipComma()) {
                Token option = tokens_.Next();
                // Of VIRTKEY and ASCII the last one given wins; without either the key is a
                // character code.
                if (option.IsKeyword("VIRTKEY"))
                    flags |= FVIRTKEY;
                else if (option.IsKeyword("ASCII"))
                    flags &= static_cast<std::uint16_t>(~FVIRTKEY);
                else if (option.IsKeyword("NOINVERT"))
                    flags |= FNOINVERT;
                else if (option.IsKeyword("SHIFT"))
                    flags |= FSHIFT;
                else if (option.IsKeyword("CONTROL"))
                    flags |= FCONTROL;
                else if (option.IsKeyword("ALT"))
                    flags |= FALT;
                else
                    Fail(option, "expected an accelerator option, found " + Describe(option));
            }
            // Virtual-key codes of letters are the upper-case letters, so "a" with VIRTKEY has to
            // be stored as 'A'. This waits for the options, which follow the key.
            if ((flags & FVIRTKEY) && isString && key < 0x80)
                key = static_cast<std::uint32_t>(std::toupper(static_cast<int>(key)));
            lastFlags = table.size();
            table.U16(flags);
            table.U16(static_cast<std::uint16_t>(key));
            table.U16(id);
            table.U16(0);
            any = true;
        }
        tokens_.Next();
        if (!any)
            Fail(keyword, "ACCELERATORS without entries");
        std::vector<std::uint8_t> bytes = table.Take();
        // Only now is the last entry known. lastFlags is the offset of its flags' first byte, and
        // the emptiness check above guarantees that it exists.
        bytes[lastFlags] |= kLastAccelerator;
        Add(ResourceName::Id(RT_ACCELERATOR), name, language, std::move(bytes), keyword);
    }

    // Returns the high and the low half: "1,2,3,4" gives 0x00010002 and 0x00030004. Parts left out
    // are 0, so "1,2" gives 0x00010002 and 0.
    std::pair<std::uint32_t, std::uint32_t> FourPartVersion() {
        std::uint32_t parts[4] = {};
        for (int i = 0; i < 4; ++i) {
            // The mask keeps an accepted negative such as -1 to 0xFFFF, so it cannot spill into
            // the part packed above it.
            parts[i] = static_cast<std::uint32_t>(NumberOfWidth(16, "version part")) & 0xFFFF;
            if (i < 3 && !SkipComma())
                break;
        }
        return {parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
    }

    // Reads BEGIN to END and returns the entries as children in script order, calling itself for
    // each nested BLOCK. The node comes back without a key or value, which the caller fills in as
    // needed; opening serves only to report a missing END.
    VersionNode VersionBlock(const Token& opening) {
        ExpectBegin();
        VersionNode node;
        while (!PeekEnd()) {
            ExpectEndOfBlock(opening);
            Token statement = tokens_.Next();
            if (!statement.IsKeyword("BLOCK") && !statement.IsKeyword("VALUE"))
                Fail(statement, "expected BLOCK or VALUE, found " + Describe(statement));
            Token key = tokens_.Next();
            if (key.kind != Token::Kind::String)
                Fail(key, Upper(statement.text) + " needs a name in quotes");
            if (statement.IsKeyword("BLOCK")) {
                VersionNode child = VersionBlock(statement);
                child.key = Utf16(key);
                child.isText = true;
                node.children.push_back(std::move(child));
            } else {
                node.children.push_back(VersionValue(key));
            }
        }
        tokens_.Next();
        return node;
    }

    // VALUE "name", "text" (text, with its NUL; the length counts WCHARs) or VALUE "name", n, n ...
    // (WORDs, or DWORDs with L; the length counts bytes).
    VersionNode VersionValue(const Token& key) {
        VersionNode value;
        value.key = Utf16(key);
        std::u16string text;
        ByteBuffer binary;
        bool isText = false;
        // Strings are joined, so "ab", "c" is the text abc with a length of 4 including its NUL.
        // Numbers pack one after another: 0x409, 1200 is two WORDs and a length of 4 bytes. A
        // VALUE with neither gets length 0.
        while (SkipComma()) {
            if (tokens_.Peek().kind == Token::Kind::String) {
                text += Utf16(tokens_.Next());
                isText = true;
                continue;
            }
            ExpressionValue number = ReadExpression(tokens_, WindowsConstant);
            if (number.isLong)
                binary.U32(static_cast<std::uint32_t>(number.value));
            else
                binary.U16(static_cast<std::uint16_t>(number.value));
        }
        // Mixing is refused because the node has one isText flag and one unit for its length.
        if (isText && binary.size() > 0)
            Fail(key, "VALUE mixes text and numbers");
        if (isText) {
            ByteBuffer bytes;
            bytes.Utf16Z(text);
            value.isText = true;
            value.value = bytes.Take();
            value.valueLength = static_cast<std::uint16_t>(text.size() + 1);
        } else {
            value.value = binary.Take();
            value.valueLength = static_cast<std::uint16_t>(value.value.size());
        }
        return value;
    }

    // Reads the fixed fields in any order up to BEGIN; a field not given keeps what FixedFileInfo
    // starts with. The outermost block becomes the root of the tree, and its key and value are set
    // afterwards.
    void VersionResource(const ResourceName& name, const Token& keyword) {
        std::uint16_t language = language_;
        FixedFileInfo info;
        while (!PeekBegin()) {
            Token statement = tokens_.Next();
            if (statement.IsKeyword("FILEVERSION"))
                std::tie(info.fileVersionMS, info.fileVersionLS) = FourPartVersion();
            else if (statement.IsKeyword("PRODUCTVERSION"))
                std::tie(info.productVersionMS, info.productVersionLS) = FourPartVersion();
            else if (statement.IsKeyword("FILEFLAGSMASK"))
                info.fileFlagsMask = static_cast<std::uint32_t>(Number());
            else if (statement.IsKeyword("FILEFLAGS"))
                info.fileFlags = static_cast<std::uint32_t>(Number());
            else if (statement.IsKeyword("FILEOS"))
                info.fileOS = static_cast<std::uint32_t>(Number());
            else if (statement.IsKeyword("FILETYPE"))
                info.fileType = static_cast<std::uint32_t>(Number());
            else if (statement.IsKeyword("FILESUBTYPE"))
                info.fileSubtype = static_cast<std::uint32_t>(Number());
            else if (statement.IsKeyword("LANGUAGE"))
                language = Language();
            else
                Fail(statement, "expected a VERSIONINFO statement or BEGIN, found " + Describe(statement));
        }
        VersionNode root = VersionBlock(keyword);
        root.key = u"VS_VERSION_INFO";
        root.isText = false;
        root.value = FixedFileInfoBytes(info);
        root.valueLength = static_cast<std::uint16_t>(root.value.size());
        Add(ResourceName::Id(RT_VERSION), name, language, SerializeVersionNode(root), keyword);
    }

    Preprocessor tokens_;
    ResourceWriter writer_;
    std::uint16_t language_ = 0; // neutral until a LANGUAGE statement
    // Keyed by language and block number. Being an ordered map, it writes the blocks in the same
    // order however the STRINGTABLE statements are arranged.
    std::map<std::pair<std::uint16_t, std::uint16_t>, StringBlock> stringBlocks_;
    std::map<std::pair<std::uint16_t, std::uint16_t>, Token> stringPlaces_;
};

} // namespace

// The boundary where errors turn into a result: a CompileError from any depth becomes
// result.error. ok is set last, once the file has been serialized. Exceptions of other types pass
// through to the caller.
CompileResult CompileScript(const CompileOptions& options) {
    CompileResult result;
    try {
        Compiler compiler(options);
        compiler.Run();
        result.resourceFile = compiler.Output();
        result.dependencies = compiler.Dependencies();
        result.ok = true;
    } catch (const CompileError& error) {
        result.error = error.Text();
    }
    return result;
}

} // namespace orbrc
