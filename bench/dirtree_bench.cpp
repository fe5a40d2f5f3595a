// Directory tree insertion cost: an inventory in the server's ascending order (the constant-time path per name) beside the same names shuffled, for growing sizes.
// usage: dirtree_bench [largest number of files]   (1,000,000 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "common/ba/dirtree.h"

[[maybe_unused]] static const char trSrcFile[] = "dirtree_bench.cpp";

static double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Item {
    std::string dir, name;
};

// Files spread over a tree 4 levels deep, 100 files a directory, as the server lists them.
static std::vector<Item> inventory(size_t files)
{
    std::vector<Item> out;
    out.reserve(files);
    char dir[64], name[32];
    for (size_t i = 0; i < files; i++) {
        size_t d = i / 100;
        snprintf(dir, sizeof dir, "/d%02zu/e%02zu/f%02zu/g%04zu", d / 100000 % 100, d / 1000 % 100,
                 d / 100 % 10, d);
        snprintf(name, sizeof name, "/file%03zu", i % 100);
        out.push_back({dir, name});
    }
    return out;
}

static double load(const std::vector<Item> &items)
{
    dirTree_t *t = dtCreate(1, "/fs");
    Attrib a{};
    double start = now();
    for (const Item &it : items) {
        dtInsDir(t, it.dir.c_str(), &a, nullptr);
        dtInsFile(t, it.dir.c_str(), it.name.c_str(), &a);
    }
    double secs = now() - start;
    dtDestroy(t);
    return secs;
}

int main(int argc, char **argv)
{
    size_t largest = argc > 1 ? strtoul(argv[1], nullptr, 10) : 1000000;
    printf("%12s %16s %16s\n", "files", "ascending ns/f", "shuffled ns/f");
    for (size_t n = 10000; n <= largest; n *= 10) {
        std::vector<Item> items = inventory(n);
        double asc = load(items);
        std::shuffle(items.begin(), items.end(), std::mt19937(7));
        double shuf = load(items);
        printf("%12zu %16.1f %16.1f\n", n, asc * 1e9 / n, shuf * 1e9 / n);
    }
    return 0;
}
