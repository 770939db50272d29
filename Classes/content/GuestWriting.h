#ifndef CONTENT_GUEST_WRITING_H
#define CONTENT_GUEST_WRITING_H

// How a guest's writing is laid out in its own source: the four profile
// texts and one row per snippet, teaser, title and text side by side, so a
// writer edits one guest in one place. MakeGuestWriting turns the rows into
// the column lists the story tables point at; it runs at compile time, so
// the tables are ready before any code reads them.

#include <cstddef>
#include <utility>

struct StoryRow {
    const char* teaser;
    const char* title;
    const char* text;
};

template <std::size_t N> struct GuestWriting {
    const char* profile[4];
    const char* teasers[N];
    const char* titles[N];
    const char* texts[N];
};

namespace content_detail {
template <std::size_t N, std::size_t... I>
constexpr GuestWriting<N> Make(const char* const (&profile)[4], const StoryRow (&rows)[N],
                               std::index_sequence<I...>) {
    return GuestWriting<N>{{profile[0], profile[1], profile[2], profile[3]},
                           {rows[I].teaser...},
                           {rows[I].title...},
                           {rows[I].text...}};
}
} // namespace content_detail

template <std::size_t N>
constexpr GuestWriting<N> MakeGuestWriting(const char* const (&profile)[4], const StoryRow (&rows)[N]) {
    return content_detail::Make(profile, rows, std::make_index_sequence<N>{});
}

// Story list lengths, entry 0 included. A guest source whose row count
// differs from its length here does not compile.
extern const GuestWriting<30> GUEST00_WRITING;
extern const GuestWriting<29> GUEST01_WRITING;
extern const GuestWriting<27> GUEST02_WRITING;
extern const GuestWriting<20> GUEST03_WRITING;
extern const GuestWriting<20> GUEST04_WRITING;
extern const GuestWriting<25> GUEST05_WRITING;
extern const GuestWriting<22> GUEST06_WRITING;
extern const GuestWriting<22> GUEST07_WRITING;
extern const GuestWriting<29> GUEST08_WRITING;
extern const GuestWriting<25> GUEST09_WRITING;
extern const GuestWriting<22> GUEST10_WRITING;
extern const GuestWriting<24> GUEST11_WRITING;

#endif
