// Money text: any text as an amount, as a quantity times a price, and the
// amount's capital figures and digit columns.

#include "FuzzTarget.h"

#include "common/Money.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [first, second] = FuzzSplit(FuzzInput(data, size));
    const QString quantity = QString::fromUtf8(first);
    const QString price = QString::fromUtf8(second);

    if (const auto cents = CentsFromText(quantity)) {
        const QString text = MoneyText(*cents);
        FUZZ_CHECK(CentsFromText(text) == cents, quantity + QStringLiteral(" → ") + text);
        FUZZ_CHECK(MoneyDigitColumns(text).size() == 9, text);
        const QString chinese = MoneyToChinese(CentsToDouble(*cents));
        FUZZ_CHECK(chinese.endsWith(QStringLiteral("分")), chinese);
    }
    if (const auto product = MultiplyToCents(quantity, price)) {
        // Multiplying by one changes nothing, and the product does not depend on the order.
        FUZZ_CHECK(MultiplyToCents(price, quantity) == product, quantity + QStringLiteral(" × ") + price);
    }
    if (const auto one = MultiplyToCents(quantity, QStringLiteral("1")))
        FUZZ_CHECK(one == CentsFromText(quantity), quantity);

    const double amount = quantity.toDouble();
    (void)MoneyToChinese(amount);
    (void)MoneyText(amount);
    (void)CentsFromDouble(amount);
    (void)IncrementDigits(quantity.left(1000));
    return 0;
}
