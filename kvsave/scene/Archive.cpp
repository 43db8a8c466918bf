/*
 * Reads and writes the scene byte stream. A load moves a cursor over the input through Take, which
 * checks the remaining length first, and a malformed scene ends in Fail, which throws with the
 * context and the offset. Object records share one table in which classes and objects are numbered
 * in the order they are met. Reader and writer must add entries at the same points, or later class
 * tags would name the wrong entry. Classes have to be registered before their records are read or
 * written.
 */
#include "scene/Archive.h"

#include "scene/Windows1252.h"

#include "platform/bytes.h"

#include <cstring>

namespace kvsave {

namespace {

// The registered classes, in the order they registered; an entry's index is its class id.
struct ClassInfo {
    // The pointer is kept, not the text, so the name must live as long as the registry; a string
    // literal does.
    const char* name;
    CArchive::Maker make;
};
std::vector<ClassInfo>& Classes()
{
    // A local static is built on first use, so classes can register during static initialisation
    // of other files, whatever order those run in.
    static std::vector<ClassInfo> classes;
    return classes;
}

int ClassIdOf(const char* name)
{
    const std::vector<ClassInfo>& classes = Classes();
    for (size_t i = 0; i < classes.size(); ++i)
        if (std::strcmp(classes[i].name, name) == 0)
            return int(i);
    return -1;
}

// A tag is null, the start of a new class, a known class (high bit plus table index) or a plain
// object index. A class at index 1 is thus written as 0x8001 from its second record on.
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// The highest index a new class may take gives the tag 0xFFFE, which still differs from
// kNewClassTag.
constexpr size_t kMaxMapCount = 0x7FFE;
constexpr size_t kMaxClassName = 64;

} // namespace

CArchive::CArchive(std::span<const uint8_t> input) : m_loading(true), m_input(input)
{
    // Index 0 is occupied so that tag 0 can only mean null; the first class gets index 1.
    m_table.push_back(Entry{});
}

CArchive::CArchive() : m_loading(false)
{
    m_table.push_back(Entry{});
}

// Scopes are joined from the outside in, as in "background: CDIB: <field> at scene byte 120: ...".
// The offset is the cursor, so it lies behind a value that was read and then rejected, but at the
// start of one that was cut short.
void CArchive::Fail(const std::string& problem, const char* what) const
{
    std::string where;
    for (const std::string& c : m_context)
        where += c + ": ";
    if (what)
        where += what;
    throw ArchiveError(where + " at scene byte " + std::to_string(m_pos) + ": " + problem);
}

void CArchive::Need(size_t count, const char* what) const
{
    // Comparing with what is left, not adding count to the position, means no sum can overflow.
    if (Remaining() < count)
        Fail("the scene ends early (" + std::to_string(count) + " bytes needed, " +
                 std::to_string(Remaining()) + " left)",
             what);
}

const uint8_t* CArchive::Take(size_t count, const char* what)
{
    Need(count, what);
    const uint8_t* p = m_input.data() + m_pos;
    m_pos += count;
    return p;
}

uint16_t CArchive::ReadWord(const char* what)
{
    return platform::le16(Take(2, what));
}

int16_t CArchive::ReadShort(const char* what)
{
    return int16_t(ReadWord(what));
}

uint32_t CArchive::ReadDword(const char* what)
{
    return platform::le32(Take(4, what));
}

std::string CArchive::ReadString(const char* what)
{
    // The length is one byte up to 254. 0xFF announces a word, and a word of 0xFFFF announces a
    // double word, so FF 2C 01 means 300. The word 0xFFFE marks UTF-16 text, whose own length
    // follows in the same form.
    auto readLength = [&](bool* wide) -> uint32_t {
        uint8_t b = *Take(1, what);
        if (b < 0xFF)
            return b;
        uint16_t w = ReadWord(what);
        if (w == 0xFFFE) {
            // The second call passes null, so a UTF-16 marker is accepted only once.
            if (!wide)
                Fail("malformed string length", what);
            *wide = true;
            return 0;
        }
        if (w < 0xFFFF)
            return w;
        return ReadDword(what);
    };
    bool wide = false;
    uint32_t n = readLength(&wide);
    if (!wide) {
        const uint8_t* p = Take(n, what);
        return Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p), n));
    }
    n = readLength(nullptr);
    // The length counts 16-bit units, not bytes.
    const uint8_t* p = Take(size_t(n) * 2, what);
    return Utf16ToUtf8(p, n);
}

std::vector<uint8_t> CArchive::ReadBytes(uint32_t count, const char* what)
{
    // Take checks the count before the vector is allocated, so an absurd length fails as a short
    // scene and not as a huge allocation.
    const uint8_t* p = Take(count, what);
    return std::vector<uint8_t>(p, p + count);
}

int CArchive::ReadClassTag(const char* what, bool* isNull)
{
    *isNull = false;
    uint16_t tag = ReadWord(what);
    if (tag == kNullTag) {
        *isNull = true;
        return -1;
    }
    if (tag == kNewClassTag) {
        if (m_table.size() > kMaxMapCount)
            Fail("bad index: the class and object table is full", what);
        uint16_t schema = ReadWord("class schema");
        uint16_t length = ReadWord("class name length");
        if (length >= kMaxClassName)
            Fail("bad class: name of " + std::to_string(length) + " characters", what);
        const uint8_t* p = Take(length, "class name");
        std::string name(reinterpret_cast<const char*>(p), length);
        int id = ClassIdOf(name.c_str());
        if (id < 0)
            Fail("bad class: unknown class \"" + name + "\"", what);
        if (schema != 0)
            Fail("bad schema " + std::to_string(schema) + " for class " + name, what);
        // The class is entered before its object, so the first record of a scene uses index 1 for
        // the class and 2 for the object.
        m_table.push_back(Entry{Kind::Class, id, nullptr});
        return id;
    }
    if (tag & kClassTag) {
        size_t index = tag & 0x7FFF;
        if (index >= m_table.size() || m_table[index].kind != Kind::Class)
            Fail("bad index: tag 0x" + [&] {
                char buf[8];
                std::snprintf(buf, sizeof buf, "%04X", tag);
                return std::string(buf);
            }() + " names no class read so far", what);
        return m_table[index].classId;
    }
    if (tag >= m_table.size() || m_table[tag].kind != Kind::Object)
        Fail("bad index: object reference " + std::to_string(tag) + " is not in the table", what);
    // Every object of a scene is stored once; a second use would share one owned object.
    Fail("object " + std::to_string(tag) + " is referenced a second time", what);
}

bool CArchive::RegisterClass(const char* name, Maker make)
{
    // The first maker registered for a name stays; a repeat is ignored and still returns true.
    if (ClassIdOf(name) < 0)
        Classes().push_back(ClassInfo{name, make});
    return true;
}

std::unique_ptr<CObject> CArchive::ReadObjectRecord(const char* what, const char* kind,
                                                    bool (*accept)(const CObject&))
{
    bool isNull;
    int id = ReadClassTag(what, &isNull);
    if (isNull)
        return nullptr;
    const char* name = Classes()[size_t(id)].name;
    std::unique_ptr<CObject> object = Classes()[size_t(id)].make();
    // Checked before any field is read, so an object of the wrong class never consumes data.
    if (!accept(*object))
        Fail(std::string("a ") + name + " where a " + kind + " is required", what);
    // Entered before Serialize so that nested records get later indices, in step with WriteObject.
    m_table.push_back(Entry{Kind::Object, id, object.get()});
    Scope scope(*this, name);
    object->Serialize(*this);
    return object;
}

void CArchive::WriteWord(uint16_t v)
{
    platform::put_le16(m_output, v);
}

void CArchive::WriteShort(int16_t v)
{
    WriteWord(uint16_t(v));
}

void CArchive::WriteDword(uint32_t v)
{
    platform::put_le32(m_output, v);
}

void CArchive::WriteString(const std::string& text)
{
    std::string s, why;
    // Converted before anything is output, so a string that cannot be stored leaves no partial
    // length behind.
    if (!Utf8ToWindows1252(text, &s, &why))
        throw ArchiveError("a string cannot be stored: " + why);
    size_t n = s.size();
    if (n < 0xFF) {
        m_output.push_back(uint8_t(n));
    } else if (n < 0xFFFE) {
        // 0xFFFE is the UTF-16 marker for ReadString, so a text of 65534 bytes already needs the
        // double word form, while 65533 still fits the word.
        m_output.push_back(0xFF);
        WriteWord(uint16_t(n));
    } else {
        m_output.push_back(0xFF);
        WriteWord(0xFFFF);
        WriteDword(uint32_t(n));
    }
    m_output.insert(m_output.end(), s.begin(), s.end());
}

void CArchive::WriteBytes(std::span<const uint8_t> bytes)
{
    m_output.insert(m_output.end(), bytes.begin(), bytes.end());
}

void CArchive::WriteClassTag(int classId)
{
    for (size_t i = 1; i < m_table.size(); ++i)
        if (m_table[i].kind == Kind::Class && m_table[i].classId == classId) {
            WriteWord(uint16_t(kClassTag | i));
            return;
        }
    if (m_table.size() > kMaxMapCount)
        throw ArchiveError("too many objects to store in one scene");
    const char* name = Classes()[size_t(classId)].name;
    WriteWord(kNewClassTag);
    WriteWord(0);
    WriteWord(uint16_t(std::strlen(name)));
    WriteBytes(std::span(reinterpret_cast<const uint8_t*>(name), std::strlen(name)));
    m_table.push_back(Entry{Kind::Class, classId, nullptr});
}

void CArchive::WriteObject(CObject* object)
{
    if (!object) {
        WriteWord(kNullTag);
        return;
    }
    for (size_t i = 1; i < m_table.size(); ++i)
        if (m_table[i].kind == Kind::Object && m_table[i].object == object) {
            // ReadClassTag refuses such a reference, so a scene that is to be read back must hold
            // each object only once.
            WriteWord(uint16_t(i));
            return;
        }
    int id = ClassIdOf(object->GetClassName());
    if (id < 0)
        throw ArchiveError(std::string("class ") + object->GetClassName() + " is not registered with the archive");
    WriteClassTag(id);
    m_table.push_back(Entry{Kind::Object, id, object});
    object->Serialize(*this);
}

} // namespace kvsave
