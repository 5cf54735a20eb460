#pragma once
// The reader of level files: sections of "key=value" lines, parsed whole, then read key by key from one
// selected section. The game reads a level through it once at the level's start; the launcher reads the
// preview picture and the scenario of every level; qvdata checks level files with it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <algorithm>

class LevelReader {
  public:
    using Section = std::map<std::string, std::string>;
    using SectionMap = std::map<std::string, Section>;

    LevelReader();
    ~LevelReader();
    LevelReader(const LevelReader&) = delete;
    LevelReader& operator=(const LevelReader&) = delete;

    // Reads the file through the archive reader and parses it; no data raises the fatal error with text 25.
    void Open(const char* fileName);
    // Replaces everything read before by the sections of these bytes. No section is selected afterwards.
    void Parse(const uint8_t* data, size_t length);

    // Selects the section whose name the format gives ("Template%u" with a number, for example), or none when
    // there is no such section; returns whether it exists.
    bool SelectSection(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The getters find the key in the selected section first: no section selected, a missing key, a number
    // asked of an empty or blank value, and an array that runs short all raise the fatal error with text 28
    // (the key and the section's name).
    //
    // The value, or null when it is empty. The pointer lives as long as the parsed file.
    const char* GetString(const char* key);
    // The first number of the value ("%u ", "%i " and "%f " scanning): leading blanks are skipped, text after
    // the number is ignored, and a value that does not begin with a number reads 0.
    uint32_t GetUInt(const char* key);
    int32_t GetInt(const char* key);
    float GetFloat(const char* key);
    // count numbers of one conversion ("%u", "%i" or "%f", a trailing blank allowed) into 32-bit slots. After
    // each number the reading position moves on by the length of that number printed back with the same
    // conversion and one blank, so arrays must be written in their printed form ("0.250000", "12", never
    // "012").
    void GetArray(const char* key, const char* conversion, void* destination, uint32_t count);

    // The same into a vector: the count comes from the file, so no more room is made than the value's text
    // can fill (every number and its blank take at least two bytes); a count beyond that fails as the text
    // runs out.
    template <class T> std::vector<T> GetArray(const char* key, const char* conversion, uint32_t count)
    {
        static_assert(sizeof(T) == 4);
        std::vector<T> values(std::min<size_t>(count, Find(key).size() / 2 + 1));
        GetArray(key, conversion, values.data(), count);
        values.resize(count);
        return values;
    }

    // Everything parsed, for tools that list a file's sections.
    const SectionMap& Sections() const { return mSections; }

  private:
    enum class Number { UInt, Int, Float };

    const std::string& Find(const char* key) const;
    [[noreturn]] void Fail(const char* key) const;
    const char* SectionName() const;

    SectionMap mSections;
    SectionMap::iterator mCurrent;
};
