// velmora-bdtitles FOLDER: prints the playlist numbers of libbluray's own
// title list (the list MPlayer's "br://N" counts in), one decimal number a
// line, in that list's order.
//
// libbluray crashes or blocks on some hostile trees, so the player never
// loads it: it runs this program as a child with a time limit and reads its
// output (media::QueryEngineTitleOrder). Exit codes: 0 listed (possibly
// nothing), 1 the disc cannot be opened, 2 usage, 3 a listed title cannot be
// described (the positions of the others would be wrong, so none is given).

#include <libbluray/bluray.h>
#include <libbluray/log_control.h>

#include <cstdio>
#include <string>

namespace {

void discardLog(const char *)
{
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-bdtitles FOLDER\n");
        return 2;
    }
    // stdout carries nothing but numbers: libbluray's own messages go nowhere.
    bd_set_debug_handler(discardLog);
    bd_set_debug_mask(0);

    BLURAY *bd = bd_open(argv[1], nullptr);
    if (!bd) {
        std::fprintf(stderr, "velmora-bdtitles: cannot open %s\n", argv[1]);
        return 1;
    }
    const uint32_t count = bd_get_titles(bd, TITLES_RELEVANT, 0);
    std::string out;
    for (uint32_t i = 0; i < count; ++i) {
        BLURAY_TITLE_INFO *info = bd_get_title_info(bd, i, 0);
        if (!info) {
            bd_close(bd);
            std::fprintf(stderr, "velmora-bdtitles: title %u cannot be described\n", i + 1);
            return 3;
        }
        out += std::to_string(info->playlist);
        out += '\n';
        bd_free_title_info(info);
    }
    bd_close(bd);
    // One write after the whole list: a crash part-way leaves no partial list.
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
        return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
