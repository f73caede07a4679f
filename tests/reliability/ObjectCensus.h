#pragma once
// The census of live COM objects in this test program, by class: component
// objects (standalone and aggregated), enumerators and class objects. The
// module lock count covers the first three together; the census tells them
// apart. It watches the blocks that the product's nothrow operator new hands
// out (through the allocation seam) and this program's operator delete, and
// knows the classes by their sizes, so nothing in the shipped code changes.
// Every test must leave each count as it found it (the leak check says so).
namespace census {

enum class Kind { kKelvane, kAggregate, kEnumerator, kClassObject };

long Live(Kind kind);

}  // namespace census
