// DcgHelp: volume paths and the language directory rules.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include "client/comgui/shared/dcghelp.h"
#include "common/opt/optobj.h"

DcgHelp::DcgHelp(const char *volume, const char *gettingStarted)
{
    snprintf(volumePattern, sizeof volumePattern, "%s", volume ? volume : "");
    snprintf(gettingStartedPattern, sizeof gettingStartedPattern, "%s", gettingStarted ? gettingStarted : "");
    helpPath[0] = gettingStartedPath[0] = '\0';
    cgUpdateVolumePath();
}

void DcgHelp::cgUpdateVolumePath()
{
    const char *dir = nullptr;
    if (optionObjectP) {
        clientOptions *o = optionObjectP->optGetOptionP(optionObjectP);
        if (o && o->hv_dir[0])
            dir = o->hv_dir;
    }
    if (!dir) {
        const char *env = getenv("HVK_DIR");
        dir = env && env[0] ? env : HELP_DEFAULT_DIR;
    }
    size_t n = strlen(dir);
    const char *slash = n > 0 && dir[n - 1] == '/' ? "" : "/";
    // The patterns begin with "%s/": the language directory goes in there at display time.
    snprintf(helpPath, sizeof helpPath, "%s%s%s", dir, slash, volumePattern);
    snprintf(gettingStartedPath, sizeof gettingStartedPath, "%s%s%s", dir, slash, gettingStartedPattern);
}

void DcgHelp::cgLanguageDirectory(const char *locale, char *out, int size)
{
    static const char *const widened[][2] = {
        {"Ja", "Ja_JP"}, {"Zh", "Zh_CN"}, {"de", "de_DE"}, {"en", "en_US"}, {"es", "es_ES"}, {"fr", "fr_FR"},
        {"it", "it_IT"}, {"ja", "ja_JP"}, {"ko", "ko_KR"}, {"pt", "pt_BR"}, {"sv", "sv_SE"}, {"zh", "zh_CN"},
    };
    if (!out || size <= 0)
        return;
    char name[HELP_LANG_SIZE];
    snprintf(name, sizeof name, "%s", locale && locale[0] ? locale : HELP_DEFAULT_LANG);
    if (char *dot = strchr(name, '.'))
        *dot = '\0';
    if (!name[0])
        snprintf(name, sizeof name, "%s", HELP_DEFAULT_LANG);
    for (auto &w : widened)
        if (strcmp(name, w[0]) == 0) {
            snprintf(name, sizeof name, "%s", w[1]);
            break;
        }
    snprintf(out, size_t(size), "%s", name);
}

void DcgHelp::cgLocateVolume(const char *pathPattern, const char *language, char *out)
{
    // The pattern holds one %s, put there by the program: never a user's text.
    char lang[HELP_LANG_SIZE];
    snprintf(lang, sizeof lang, "%s", language && language[0] ? language : HELP_DEFAULT_LANG);
    const char *mark = strstr(pathPattern, "%s");
    auto format = [&](const char *l) {
        if (mark)
            snprintf(out, HELP_PATH_SIZE, "%.*s%s%s", int(mark - pathPattern), pathPattern, l, mark + 2);
        else
            snprintf(out, HELP_PATH_SIZE, "%s", pathPattern);
    };
    format(lang);
    struct stat st;
    if (stat(out, &st) != 0)
        format(HELP_DEFAULT_LANG);
}
