#pragma once

// What an import stores: customers or products.
enum class TImportKind { Customers, Products };
