#pragma once
// A level file read the way the game reads it: every key through the level reader, with the same version
// rules and name matching, into plain records that qvdata prints and checks.
#include <cstdint>
#include <string>
#include <vector>

class LevelReader;

struct LevelTemplate {
    std::string image;
    int32_t score = 0;
    int type = 0; // BillboardType, 0 to 9
};

struct LevelBillboard {
    uint32_t templateId = 0;
    int32_t position[2] = {0, 0};
    float scale = 1.0f;
    int moveType = 2;
    uint32_t layer = 0;
    float borders[2] = {0.0f, 1.0f};
    uint32_t bonus = 0;
    uint32_t flip[2] = {0, 0};
    float twist = 0.0f;
    std::vector<int32_t> pathKeys; // x, y pairs; only for the path types
    bool fade = false;
    int32_t rotate = 0;
};

struct LevelGroup {
    std::vector<uint32_t> members; // billboard numbers as the file lists them
    std::vector<int> focus;        // game modes 0 to 5 whose names matched
};

struct LevelSummary {
    std::vector<std::string> sections;
    uint32_t version = 0;
    int scenario = 1;
    std::string scenarioName;
    // Null values of the file read as empty strings.
    std::string levelImage, backgroundImage, depthImage, music, previewImage;
    std::vector<LevelTemplate> templates;
    std::vector<LevelBillboard> billboards;
    std::vector<LevelGroup> groups;
    // Faults the game reports as the standard out-of-range error (a template or member number beyond its
    // list) and a version above 7 (text 29).
    std::vector<std::string> problems;
};

// Walks the parsed file: "LevelSettings", then "Template%u", "Billboard%u" and "BillboardGroup%u" from 0
// until a number is missing. The reader's fatal errors (text 28) propagate as MsgException.
LevelSummary ReadLevelSummary(LevelReader& reader);
