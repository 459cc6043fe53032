// Money text: any text as an amount, as a quantity times a price, and the
// amount's capital figures and digit columns.

#include "FuzzTarget.h"

#include "common/Money.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [first, second] = FuzzSplit(FuzzInput(data, size));
    const QString quantity = QString::fromUtf8(first);
    const QString price = QString::fromUtf8(second);

    if (const auto value = TDecimal::fromText(quantity)) {
        const QString text = value->text();
        FUZZ_CHECK(TDecimal::fromText(text) == value, quantity + QStringLiteral(" → ") + text);
        FUZZ_CHECK(MoneyDigitColumns(text).size() == 9, text);
        const QString chinese = MoneyToChinese(*value);
        FUZZ_CHECK(chinese.endsWith(QStringLiteral("分")), chinese);
    }
    if (const auto product = ProductOfTexts(quantity, price)) {
        // Multiplying by one changes nothing, and the product does not depend on the order.
        FUZZ_CHECK(ProductOfTexts(price, quantity) == product, quantity + QStringLiteral(" × ") + price);
    }
    if (const auto one = ProductOfTexts(quantity, QStringLiteral("1")))
        FUZZ_CHECK(one == TDecimal::fromText(quantity), quantity);
    const auto q = TDecimal::fromText(quantity);
    const auto p = TDecimal::fromText(price);
    if (q && p) {
        // The type's product is the exact product of the rounded factors.
        FUZZ_CHECK(q->times(*p) == ProductOfTexts(q->text(), p->text()),
                   quantity + QStringLiteral(" × ") + price);
    }

    const double amount = quantity.toDouble();
    (void)MoneyToChinese(amount);
    (void)MoneyText(amount);
    (void)TDecimal::fromDouble(amount);
    return 0;
}
