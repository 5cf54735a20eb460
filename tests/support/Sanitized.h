#pragma once
// Whether this is the sanitizer build, which runs unoptimised and draws some fifty times slower: there tests
// play shorter games or take longer steps.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SANITIZED 1
#endif
#endif
#ifdef QV_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
