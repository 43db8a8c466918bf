#pragma once
// The object archive byte stream scenes are stored in: little-endian primitives, prefixed
// strings and tagged object records with one table of classes and objects.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvsave {

class CDIB;
class CSprite;

// A scene that cannot be read (or written). what() names the field and the byte offset.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CArchive {
public:
    // A load archive over bytes (not copied; they must outlive the archive).
    explicit CArchive(std::span<const uint8_t> input);
    // A store archive collecting its output.
    CArchive();

    bool IsStoring() const { return !m_loading; }

    // Loading. `what` names the field in error messages.
    uint16_t ReadWord(const char* what);
    int16_t ReadShort(const char* what);
    uint32_t ReadDword(const char* what);
    // Text as UTF-8, from 8-bit Windows-1252 or 16-bit UTF-16.
    std::string ReadString(const char* what);
    std::vector<uint8_t> ReadBytes(uint32_t count, const char* what);
    // The object records. A null record gives null.
    std::unique_ptr<CDIB> ReadDibObject(const char* what);
    std::unique_ptr<CSprite> ReadSpriteObject(const char* what);

    // Storing.
    void WriteWord(uint16_t v);
    void WriteShort(int16_t v);
    void WriteDword(uint32_t v);
    // UTF-8 text as 8-bit Windows-1252; ArchiveError when the code page cannot hold it.
    void WriteString(const std::string& text);
    void WriteBytes(std::span<const uint8_t> bytes);
    void WriteDibObject(CDIB* dib);
    void WriteSpriteObject(CSprite* sprite);

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_input.size() - m_pos; }
    const std::vector<uint8_t>& Output() const { return m_output; }

    // Names what is being read for error messages while it lives, e.g. "sprite 3".
    class Scope {
    public:
        Scope(CArchive& ar, std::string name) : m_ar(ar) { m_ar.m_context.push_back(std::move(name)); }
        ~Scope() { m_ar.m_context.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CArchive& m_ar;
    };

    [[noreturn]] void Fail(const std::string& problem, const char* what) const;

private:
    enum class Kind { Null, Class, Object };
    struct Entry {
        Kind kind = Kind::Null;
        int classId = -1;       // index into the known class names
        const void* object = nullptr;
    };

    void Need(size_t count, const char* what) const;
    int ReadClassTag(const char* what, bool* isNull);
    void WriteClassTag(int classId);
    const uint8_t* Take(size_t count, const char* what);

    bool m_loading;
    std::span<const uint8_t> m_input;
    size_t m_pos = 0;
    std::vector<uint8_t> m_output;
    std::vector<Entry> m_table;
    std::vector<std::string> m_context;
};

} // namespace kvsave
