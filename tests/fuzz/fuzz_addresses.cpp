// Addresses in an item's content: web addresses, mail addresses and the web
// search. A plain mail address holds one "@" and no blank.
#include "frame/item_running.h"
#include "tests/fuzz/fuzz_target.h"

ZEDOZADA_FUZZ_TARGET(addresses) {
    fuzz::world();  // the settings of the web search
    const QString text = fuzz::text(data, size);
    (void)Is_url(text);
    if (Is_plain_mail_address(text)) {
        ZEDOZADA_FUZZ_CHECK(text.count(QLatin1Char('@')) == 1, text);
        ZEDOZADA_FUZZ_CHECK(!text.contains(QLatin1Char(' ')), text);
    }
    const QString url = Web_search_url(text);
    ZEDOZADA_FUZZ_CHECK(url.startsWith(QLatin1String("https://")), url);
    return 0;
}
