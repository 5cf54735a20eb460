#pragma once
// The demo data set the build makes (QV_CONTENT_DIR): whether it is there, its files, and its resource
// library's texts loaded into the text table as the program loads them.
#include <filesystem>
#include <string>

#include "text/TextTable.h"
#include "win32_kernel.h"

inline std::string ContentFile(const char* name)
{
    return std::string(QV_CONTENT_DIR) + "/" + name;
}

inline bool DemoDataBuilt()
{
    return std::filesystem::exists(ContentFile("Quelvar.cfs")) &&
           std::filesystem::exists(ContentFile("Quelvar.dll"));
}

// Loads "Quelvar.dll" and hands its text resource to the text table; null when the library does not load.
inline HMODULE LoadDemoTexts()
{
    HMODULE resources = LoadLibraryA(ContentFile("Quelvar.dll").c_str());
    if (!resources) return nullptr;
    HRSRC found = FindResourceA(resources, MAKEINTRESOURCEA(TEXT_RESOURCE_ID), TEXT_RESOURCE_TYPE);
    TextTable::LoadTexts(LockResource(LoadResource(resources, found)), SizeofResource(resources, found));
    return resources;
}
