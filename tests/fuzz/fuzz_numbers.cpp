// Numbers typed into a box or stored as text: the one rule, the checked
// whole numbers, twips and the tag maps' answers. Whatever the text, nothing
// converts out of range.
#include "platform/jet_sql.h"
#include "platform/twips.h"
#include "store/numbers.h"
#include "tagmap/current_tag.h"
#include "tagmap/tag_rules.h"
#include "tests/fuzz/fuzz_target.h"

ZEDOZADA_FUZZ_TARGET(numbers) {
    const QString text = fuzz::text(data, size);
    double v = 0;
    if (Number_from_text(text, v)) {
        long n = 0;
        if (Rounded_long(v, n)) ZEDOZADA_FUZZ_CHECK(n >= kLongMin && n <= kLongMax, text);
        if (Rounded_long(v * 60, n)) ZEDOZADA_FUZZ_CHECK(n >= kLongMin && n <= kLongMax, text);
        const int px = platform::twipsToPixels(v);
        ZEDOZADA_FUZZ_CHECK(px >= -platform::kMaxWidgetPixels && px <= platform::kMaxWidgetPixels, text);
    }
    (void)Clamped_long(platform::jetVal(text));
    int ms = 0, columns = 0;
    if (tag_rules::Frequency_answer(text, ms)) ZEDOZADA_FUZZ_CHECK(ms >= 1 && ms <= 32767, text);
    if (tagmap_current::Columns_answer(text, columns)) ZEDOZADA_FUZZ_CHECK(columns >= 1 && columns <= 10, text);
    return 0;
}
