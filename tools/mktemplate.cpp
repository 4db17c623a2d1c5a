// Builds the template database from its SQL source:
//   mktemplate <source.sql> <out.vk>
// The output is written next to its final name and renamed into place, so an
// interrupted build never leaves a half-made template behind.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/text/gb18030.h"

static int gbk_collation(void*, int la, const void* a, int lb, const void* b) {
    return platform::text::compare_gb18030(std::string_view(static_cast<const char*>(a), la),
                                           std::string_view(static_cast<const char*>(b), lb));
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mktemplate <source.sql> <out.vk>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mktemplate: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string out = argv[2];
    const std::string tmp = out + ".tmp";
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "mktemplate: cannot create %s\n", tmp.c_str());
        return 1;
    }
    sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, gbk_collation);
    char* err = nullptr;
    if (sqlite3_exec(db, ss.str().c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "mktemplate: %s\n", err ? err : "error");
        sqlite3_free(err);
        sqlite3_close(db);
        std::remove(tmp.c_str());
        return 1;
    }
    sqlite3_close(db);
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "mktemplate: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
