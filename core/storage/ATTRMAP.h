// Attribute and property maps: how demand-loaded features get display properties from the
// attribute text they arrive with. An attribute map turns the value of one named field into
// a number; the property map turns that number into a property list. The maps are text files
// named in a section of the document's settings file ([Mappings] unless another is given),
// loaded once per process on the first request and kept until FreeAttributeMapCache.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"

class clsPropertyList;

// What an attribute map answers for a value it has no entry for, when its file has no "*"
// line: a number no property map line uses, so such values take the default list.
inline constexpr std::int32_t ATTRIBUTE_MAP_NO_DEFAULT = -1;

// Name, field name and value -> number entries, values compared without regard to case.
class ORBEL_API clsAttributeMap {
public:
    clsAttributeMap();
    ~clsAttributeMap();
    clsAttributeMap(const clsAttributeMap&) = delete;
    clsAttributeMap& operator=(const clsAttributeMap&) = delete;

    // Reads the file: line 1 the map name, line 2 the field name, then "value -> number"
    // lines ("*" sets the default number; lines without "->" are passed over). False when
    // the file does not open.
    bool Load(const std::string& path);
    // A value already present keeps its first number.
    void Add(const std::string& value, std::int32_t number);
    // The value's number, or the default number.
    std::int32_t Lookup(const std::string& value);

    const std::string& GetName() const { return m_strName; }
    const std::string& GetFieldName() const { return m_strFieldName; }
    void SetName(const std::string& name) { m_strName = name; }
    void SetFieldName(const std::string& name) { m_strFieldName = name; }
    std::int32_t GetDefault() const { return m_nDefault; }
    void SetDefault(std::int32_t number) { m_nDefault = number; }

private:
    struct LessNoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::string m_strName;
    std::string m_strFieldName;
    std::map<std::string, std::int32_t, LessNoCase> m_Entries;
    std::int32_t m_nDefault = ATTRIBUTE_MAP_NO_DEFAULT;
    // The last entry found.
    std::string m_strCachedValue;
    std::int32_t m_nCachedNumber = 0;
    bool m_bCached = false;
};

// Number -> property list entries, and the default list.
class ORBEL_API clsPropertyListMap {
public:
    // The default list holds the initial default property for each property set of the
    // current document's property map.
    clsPropertyListMap();
    ~clsPropertyListMap();
    clsPropertyListMap(const clsPropertyListMap&) = delete;
    clsPropertyListMap& operator=(const clsPropertyListMap&) = delete;

    // Reads "number -> hex,hex,..." lines ("*" sets the default list): the i-th style ID
    // becomes a reference property for the i-th property set of the current document's
    // property map, the sets the line gives none for take the filler property. False when
    // the file does not open.
    bool Load(const std::string& path);
    // The map takes the list; a number already present keeps its first list.
    void Add(std::int32_t number, std::unique_ptr<clsPropertyList> list);
    void SetDefault(std::unique_ptr<clsPropertyList> list);
    // The number's list, or the default list. The map keeps it.
    const clsPropertyList* Lookup(std::int32_t number);
    const clsPropertyList* GetDefault() const { return m_pDefault.get(); }

    static constexpr const char* LABEL = "PropertyListID";
    static constexpr const char* KEY_LABEL = "ID";

private:
    std::map<std::int32_t, std::unique_ptr<clsPropertyList>> m_Entries;
    std::unique_ptr<clsPropertyList> m_pDefault;
    std::int32_t m_nCachedNumber = 0;
    const clsPropertyList* m_pCached = nullptr;
};

// The attribute maps (in the order their keys stand in the section) and the property map.
class ORBEL_API clsAttributeMapSet {
public:
    clsAttributeMapSet();
    ~clsAttributeMapSet();
    clsAttributeMapSet(const clsAttributeMapSet&) = delete;
    clsAttributeMapSet& operator=(const clsAttributeMapSet&) = delete;

    void AddMap(std::unique_ptr<clsAttributeMap> map);
    std::int32_t GetMapCount() const { return static_cast<std::int32_t>(m_Maps.size()); }
    clsAttributeMap* GetMap(std::int32_t index) const;
    clsPropertyListMap& GetPropertyMap() { return m_PropertyMap; }

private:
    std::vector<std::unique_ptr<clsAttributeMap>> m_Maps;
    clsPropertyListMap m_PropertyMap;
};

// Loads every map the section names, once: true at once when loaded already; false when the
// section has no keys (the set then stays, empty). A map file that does not load is reported
// and passed over. Section null: "Mappings".
ORBEL_API bool LoadPropertyMap(const char* settingsFile, const char* section);
// The property list for an attribute text ("field=value" pairs, each value ending at 0x01 or
// the end): the first map named mapName (case ignored) whose field stands in the text, at
// its start or right after a 0x01, followed by "=". Without one, found is false and the
// property map's default list is answered; without a map set, none.
ORBEL_API const clsPropertyList* MapAttribute(const char* mapName, const char* text, bool* found);
// Deletes the map set; the next LoadPropertyMap reads the files again.
ORBEL_API void FreeAttributeMapCache();
// The process-wide set, or none before the first LoadPropertyMap.
ORBEL_API clsAttributeMapSet* GetAttributeMapSet();
