#pragma once
// The object archive byte stream scenes are stored in: little-endian primitives, prefixed
// strings and tagged object records with one table of classes and objects. It knows no
// class of its own: the images and sprites register theirs, so it sits below dib/ and
// sprite/.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvsave {

class CArchive;

// What the archive stores as a tagged record: an object of a class registered by name.
class CObject {
public:
    virtual ~CObject() = default;
    virtual const char* GetClassName() const = 0;
    virtual void Serialize(CArchive& ar) = 0;
};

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
    // An object record of class T or one derived from it; a null record gives null. `kind`
    // names T in the message for a record of another class.
    template <class T>
    std::unique_ptr<T> ReadObject(const char* what, const char* kind)
    {
        std::unique_ptr<CObject> object =
            ReadObjectRecord(what, kind, [](const CObject& o) { return dynamic_cast<const T*>(&o) != nullptr; });
        return std::unique_ptr<T>(static_cast<T*>(object.release()));
    }

    // Storing.
    void WriteWord(uint16_t v);
    void WriteShort(int16_t v);
    void WriteDword(uint32_t v);
    // UTF-8 text as 8-bit Windows-1252; ArchiveError when the code page cannot hold it.
    void WriteString(const std::string& text);
    void WriteBytes(std::span<const uint8_t> bytes);
    // A null record for null; ArchiveError for a class nobody registered.
    void WriteObject(CObject* object);

    // Makes a class known by name (all schema 0), so its records can be read and written.
    // Each class registers once, from its own file, before any archive is made.
    using Maker = std::unique_ptr<CObject> (*)();
    static bool RegisterClass(const char* name, Maker make);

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

    std::unique_ptr<CObject> ReadObjectRecord(const char* what, const char* kind, bool (*accept)(const CObject&));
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
