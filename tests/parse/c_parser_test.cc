/*
 * Exercises the C-family declaration parser by parsing short texts into a SymbolList and comparing
 * a sorted "name Type line" listing with tables of expected symbols, for C, C++ and Java. Describe
 * builds that listing, SymbolsOf sets the language on both the list and the options before
 * parsing, and ExpectSymbols runs a whole table through them. Other tests read fields directly:
 * extents as lnFirst and lineCount, instance numbers, class indexes, and the children that
 * ParseBody adds under a function on request. The last tests compare a sample file with its
 * expected list and feed malformed input to check that every parse returns.
 */
#include "parse/c_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parse/parse_driver.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"

namespace codalith {
namespace {

// "name Type lnName+1" for every symbol, sorted by line then name, block entries left out.
std::vector<std::string> Describe(const SymbolList& list) {
  // Rows pair the zero-based line with the text and sort by line, then by the whole text, so
  // symbols on one line come out in name order. A type with an empty name is a block entry and is
  // skipped.
  std::vector<std::pair<std::size_t, std::string>> rows;
  for (const ParsedSymbol& s : list.elements()) {
    if (SymbolTypeName(s.Type()).empty()) continue;
    rows.emplace_back(s.lnName, s.name + " " + std::string(SymbolTypeName(s.Type())) + " " +
                                    std::to_string(s.lnName + 1));
  }
  std::stable_sort(rows.begin(), rows.end());
  std::vector<std::string> out;
  for (auto& r : rows) out.push_back(r.second);
  return out;
}

// The language goes into both the list and the options. ok receives ParseC's result, while the
// listing still holds whatever was found.
std::vector<std::string> SymbolsOf(const std::string& text, Language language = Language::C,
                                   bool* ok = nullptr) {
  TextLines lines(text);
  SymbolList list(language);
  CParseOptions options;
  options.language = language;
  const bool parsed = ParseC(list, lines, options);
  if (ok) *ok = parsed;
  return Describe(list);
}

using V = std::vector<std::string>;

// One source text and the symbols it must give, in the order Describe lists them.
struct SymbolCase {
  const char* text;
  V symbols;
};

// The table is taken as an array reference, so N comes from its length. Every case is parsed on
// its own and named in the failure message.
template <std::size_t N>
void ExpectSymbols(const SymbolCase (&cases)[N], Language language = Language::C) {
  for (const SymbolCase& c : cases) EXPECT_EQ(SymbolsOf(c.text, language), c.symbols) << c.text;
}

// A bare struct S; declares nothing, a #define of a keyword gives nothing, and an include
// directive is named by its whole text. A tag and its typedef names on one line list in name
// order, so LPP precedes P and tagP. A K&R-style definition, whose parameter declarations sit
// between the list and the body, still counts as one function.
TEST(CParser, RecognizesDeclarationsByShape) {
  const SymbolCase cases[] = {
      {"int f(int a) { return a; }", {"f Function 1"}},
      {"int f(int a);", {"f Prototype 1"}},
      {"static const struct tbl {\n  int k;\n} tbls[] = { { 1 } };",
       {"tbl Struct 1", "tbls Variable 3"}},
      {"struct s {\n#define FLAG 1\n  int flags;\n};\nvoid g(void)\n{\n#define L(x) x\n}",
       {"s Struct 1", "FLAG Constant 2", "g Function 5", "L Macro 7"}},
      {"void CFoo::Bar() const { }", {"Bar Method 1"}},
      {"CFoo::CFoo() : m_x(0) { }", {"CFoo Method 1"}},
      {"struct S { int a; } s1, *s2;", {"S Struct 1", "s1 Variable 1", "s2 Variable 1"}},
      {"struct S;", {}},
      {"typedef struct tagP { int x; } P, *LPP;",
       {"LPP Typedef 1", "P Typedef 1", "tagP Struct 1"}},
      {"enum E { A = 1, B, C = (1 << 3) };",
       {"A Enum Constant 1", "B Enum Constant 1", "C Enum Constant 1", "E Enum 1"}},
      {"#define MAX 10", {"MAX Constant 1"}},
      {"#define MAX(a,b) ((a)>(b))", {"MAX Macro 1"}},
      {"#include \"foo.h\"", {"include \"foo.h\" #-Directive 1"}},
      {"unsigned long count, *pp;", {"count Variable 1", "pp Variable 1"}},
      {"#define if 1", {}},
      {"#define WORD unsigned", {"WORD Constant 1"}},
      {"typedef int (*handler)(int);", {"handler Typedef 1"}},
      {"typedef void fn_t(int);", {"fn_t Typedef 1"}},
      {"struct foo *make_foo(int n)\n{\n  return 0;\n}", {"make_foo Function 1"}},
      {"static const struct ops my_ops = {\n  .open = f,\n};\nint g(void) { }",
       {"my_ops Variable 1", "g Function 4"}},
      {"EXPORT_SYMBOL(f);\nint x;", {"x Variable 2"}},
      {"static void __attribute__((noinline)) slow(void)\n{\n}", {"slow Function 1"}},
      {"void stop(void) __attribute__((noreturn));\nint after(void) { }",
       {"stop Prototype 1", "after Function 2"}},
      {"int old(a, b)\n  int a;\n  char *b;\n{\n}", {"old Function 1"}},
      {"std::string name(int id) { }", {"name Function 1"}},
      {"extern \"C\" {\nint c_api(void);\n}", {"c_api Prototype 2"}},
      {"DECLARE_INTERFACE_(IFoo, IUnknown)\n{\n  STDMETHOD(Go)(THIS_ int x) PURE;\n};",
       {"IFoo Interface 1", "Go Prototype 3"}},
  };
  ExpectSymbols(cases);
}

// Declarators in parentheses: pointers to functions and arrays, and function types in typedefs.
TEST(CParser, ParenthesizedDeclarators) {
  const SymbolCase cases[] = {
      {"typedef void (fn)(void);", {"fn Typedef 1"}},
      {"typedef int (group_search_t)(struct inode *,\n    u64 *bg_blkno);\nint after;",
       {"group_search_t Typedef 1", "after Variable 3"}},
      {"typedef void (blk_log_t) (struct it *iter, const char *act);", {"blk_log_t Typedef 1"}},
      {"typedef int (*const cfn_t)(int);", {"cfn_t Typedef 1"}},
      {"typedef void (__cdecl *cb_t)(void);", {"cb_t Typedef 1"}},
      {"typedef int (*table_t[4])(int);", {"table_t Typedef 1"}},
      {"typedef void (*(*getter_t)(int))(char);", {"getter_t Typedef 1"}},
      {"typedef void (*noret_t)(void) __attribute__((noreturn));\nint x;",
       {"noret_t Typedef 1", "x Variable 2"}},
      {"static int (*ops[3])(int), (*one)(void);", {"one Variable 1", "ops Variable 1"}},
      {"char (*rows)[80];", {"rows Variable 1"}},
      {"int used __attribute__((unused)) = 3, other;", {"other Variable 1", "used Variable 1"}},
      // Macro calls keep giving nothing for their arguments.
      {"static DEFINE_SPINLOCK(lock);\nEXPORT_SYMBOL(f);\nint y;",
       {"DEFINE_SPINLOCK Prototype 1", "y Variable 3"}},
  };
  ExpectSymbols(cases);
}

// Attribute macros before a definition and macro calls without a semicolon before the next
// declaration: the function is the name whose parameter list the body follows.
TEST(CParser, FunctionsAfterAttributeMacrosAndMacroCalls) {
  const SymbolCase cases[] = {
      {"__printf(3, 4)\n__cold\nstatic void block_err(const char *fmt, ...)\n{\n}",
       {"block_err Function 3"}},
      {"static inline __printf(2, 3) __cold\nvoid no_printk(const char *fmt, ...)\n{\n}",
       {"no_printk Function 2"}},
      {"__printf(2, 3) static void __log(struct log *l, const char *fmt, ...)\n{\n}",
       {"__log Function 1"}},
      {"static void lock_it(struct s *s) __acquires(&s->lock)\n{\n}", {"lock_it Function 1"}},
      {"FEATURE_FUNCS(a, A)\nFEATURE_FUNCS(b, B)\n\nstatic inline bool has(void)\n{\n}",
       {"has Function 4"}},
      {"BUFFER_FNS(Pinned, pinned)\nBUFFER_FNS(Escaped, escaped)\n\nstruct bufdata {\n"
       "  int x;\n};",
       {"bufdata Struct 4"}},
      {"FNS(INIT, init)\nFNS(GC, gc)\n\n#define OPT(x) ((x) & 1)\n\nstruct root {\n"
       "  int cno;\n};",
       {"OPT Macro 4", "root Struct 6"}},
      {"TRACE_EVENT(cb,\n\tTP_PROTO(int clp),\n\tTP_fast_assign(\n\t\t__entry->x = ({ 1; });\n"
       "\t),\n\tTP_printk(\"x\")\n)\n\n#define show(v) { v }\nint z;",
       {"show Macro 9", "z Variable 10"}},
  };
  ExpectSymbols(cases);
}

// Tags declared inside a structure or union body have file scope in C: they are symbols too.
TEST(CParser, NestedAggregatesInsideBodies) {
  // Nested tags list by their own line, and a tag repeated in two #ifdef branches gives two
  // entries.
  const SymbolCase cases[] = {
      {"struct outer {\n  struct inner {\n    int x;\n  } in;\n  union u {\n    int a;\n"
       "  } *up;\n};",
       {"outer Struct 1", "inner Struct 2", "u Union 5"}},
      {"typedef struct {\n  union {\n    struct deep { int d; } dd;\n    enum kind { KA, KB } k;\n"
       "  };\n  struct deep *ref;\n} T;",
       {"deep Struct 3", "KA Enum Constant 4", "KB Enum Constant 4", "kind Enum 4", "T Typedef 7"}},
      {"struct cond {\n#ifdef BIG\n  struct part { long v; } p;\n#else\n"
       "  struct part { int v; } p;\n#endif\n};\nint after;",
       {"cond Struct 1", "part Struct 3", "part Struct 5", "after Variable 8"}},
  };
  ExpectSymbols(cases);
  // The nested tag's extent reaches its closing brace.
  TextLines lines("struct a {\n  struct b {\n    int x;\n  } y;\n};\n");
  SymbolList list(Language::C);
  ASSERT_TRUE(ParseC(list, lines, {}));
  const auto b = list.Find("b");
  ASSERT_TRUE(b);
  EXPECT_EQ(list[*b].lnFirst, 1u);
  EXPECT_EQ(list[*b].lineCount, 3u);
}

// Definitions that stand where the statement rules pass over text: macros in alternative
// branches of a conditional inside a skipped body, macros among enumerators, an enumeration
// ended by a macro that expands to enumerators, an aggregate defined in an extern declaration.
TEST(CParser, DefinitionsInsideSkippedAndSpecialBodies) {
  const SymbolCase cases[] = {
      {"struct s {\n  int a;\n#ifdef BIG\n#define MASK (1 << 7)\n#elif MID\n# define MASK 2\n"
       "#else\n#define MASK 1\n#endif\n};\nint after;",
       {"s Struct 1", "MASK Constant 4", "MASK Constant 6", "MASK Constant 8",
        "after Variable 11"}},
      {"void f(void)\n{\n#if A\n  if (x) {\n#else\n  if (y) {\n#define ALT 1\n#endif\n  }\n}\n"
       "int after;",
       {"f Function 1", "ALT Constant 7", "after Variable 11"}},
      {"enum op {\n  OP_A,\n#define OP_MASK 0x01\n  OP_B = OP_MASK,\n#define NR_OPS(x) (x)\n};\n"
       "int after;",
       {"op Enum 1", "OP_A Enum Constant 2", "OP_MASK Constant 3", "OP_B Enum Constant 4",
        "NR_OPS Macro 5", "after Variable 7"}},
      {"typedef enum {\n  K_A,\n#define K_LAST K_A\n} kind_t;",
       {"K_A Enum Constant 2", "K_LAST Constant 3", "kind_t Typedef 4"}},
      {"enum file_id {\n  __file_ids(__enumify)\n};\nstatic const char *names[] = { 0 };",
       {"file_id Enum 1", "names Variable 4"}},
      {"enum e {\n  E_A,\n  MORE(x)\n};\nint after;",
       {"e Enum 1", "E_A Enum Constant 2", "after Variable 5"}},
      {"extern struct boot {\n  int n;\n} boot_data;\nextern const struct info {\n  int k;\n"
       "} info_table[];\nextern struct boot other;\nextern int count;\nint after;",
       {"boot Struct 1", "info Struct 4", "after Variable 9"}},
  };
  ExpectSymbols(cases);
}

// A name before array bounds or after a star is the declarator's own: a macro call in the
// bounds makes no function, and double-underscore annotations after it are no names. Without
// either, the word may be part of the type, so a reserved-looking name after it stands.
TEST(CParser, ArrayAndPointerDeclaratorsKeepTheirNames) {
  // ARRAY_SIZE(procs) in the bounds gives no function. Annotations such as __initdata,
  // __read_mostly or __aligned(8) after the declarator give no names, while __x standing alone
  // after the type is kept as the name.
  const SymbolCase cases[] = {
      {"static unsigned int counts[ARRAY_SIZE(procs)];\nint after;",
       {"counts Variable 1", "after Variable 2"}},
      {"static char root[N + 1] __initdata = \"\";", {"root Variable 1"}},
      {"static struct p pool[] __read_mostly = {\n  { 1 },\n};", {"pool Variable 1"}},
      {"static wait_queue_head_t tbl[SIZE] __cacheline_aligned;", {"tbl Variable 1"}},
      {"static struct kmem_cache *cache __read_mostly, *other;",
       {"cache Variable 1", "other Variable 1"}},
      {"int z[2] __aligned(8) __initdata = { 1, 2 };", {"z Variable 1"}},
      {"static size_t __x;", {"__x Variable 1"}},
      {"[[nodiscard]] int top(void) { }", {"top Function 1"}},
  };
  ExpectSymbols(cases);
  // In Java, int[] before data is the return type, so data is listed as a method.
  EXPECT_EQ(SymbolsOf("class A { int[] data() { return null; } }", Language::Java),
            (V{"A Class 1", "data Method 1"}));
}

TEST(CParser, ExtentsCoverBodiesAndContinuations) {
  TextLines lines("int f(int a)\n{\n  return a;\n}\n#define LONG a \\\n  b \\\n  c\nint x;\n");
  SymbolList list(Language::C);
  ASSERT_TRUE(ParseC(list, lines, {}));
  const auto f = list.Find("f");
  ASSERT_TRUE(f);
  EXPECT_EQ(list[*f].lnFirst, 0u);
  EXPECT_EQ(list[*f].lineCount, 4u);
  const auto m = list.Find("LONG");
  ASSERT_TRUE(m);
  EXPECT_EQ(list[*m].lnFirst, 4u);
  EXPECT_EQ(list[*m].lineCount, 3u);
  const auto x = list.Find("x");
  ASSERT_TRUE(x);
  EXPECT_EQ(list[*x].lnName, 7u);
}

TEST(CParser, SameNamesGetInstancesInOrder) {
  // Both definitions keep the name f, and Instance numbers them 0 and 1 in line order.
  TextLines lines("int f(void) { }\nstatic int f(int a) { }\n");
  SymbolList list(Language::C);
  ASSERT_TRUE(ParseC(list, lines, {}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Instance(), 0u);
  EXPECT_EQ(list[0].lnName, 0u);
  EXPECT_EQ(list[1].Instance(), 1u);
  EXPECT_EQ(list[1].lnName, 1u);
}

TEST(CParser, JavaClassesAndMethods) {
  // Modifiers, extends, implements and throws are passed over, and an import gives no symbol. A
  // field is a Member, while a function in the class is a Method.
  EXPECT_EQ(SymbolsOf("public abstract class A extends B { void m() { } }", Language::Java),
            (V{"A Class 1", "m Method 1"}));
  EXPECT_EQ(SymbolsOf("import java.util.List;\npublic class C implements I {\n"
                      "  private int n;\n  public void run() throws IOException {\n  }\n}\n",
                      Language::Java),
            (V{"C Class 2", "n Member 3", "run Method 4"}));
}

// Inside the class, the constructor declaration and the pure virtual Area are prototypes, Sides
// with its inline body is a method, and n_ is a member; the nested enum and its enumerator are
// listed too.
TEST(CParser, CppClassMembersReachTheFileList) {
  const std::string text =
      "class Shape : public Base {\n public:\n  Shape();\n  virtual double Area() const = 0;\n"
      "  int Sides() { return n_; }\n private:\n  int n_;\n  enum Kind { kRound };\n};\n";
  TextLines lines(text);
  SymbolList list(Language::Cpp);
  CParseOptions options;
  options.language = Language::Cpp;
  ASSERT_TRUE(ParseC(list, lines, options));
  EXPECT_EQ(Describe(list),
            (V{"Shape Class 1", "Shape Prototype 3", "Area Prototype 4", "Sides Method 5",
               "n_ Member 7", "Kind Enum 8", "kRound Enum Constant 8"}));
  const auto area = list.Find("Area");
  ASSERT_TRUE(area);
  // classIndex must be non-negative here and indexes classNames, where Area's entry must read
  // Shape.
  ASSERT_GE(list[*area].classIndex, 0);
  EXPECT_EQ(list.classNames()[static_cast<std::size_t>(list[*area].classIndex)], "Shape");
}

TEST(CParser, CppTemplatesNamespacesAndStructs) {
  const SymbolCase cases[] = {
      // Namespace bodies are file level, with the brace on the next line too.
      {"namespace Qt\n{\nint f(int a) { }\nnamespace {\nstruct S { int x; };\n}\n}\nint g;",
       {"f Function 3", "S Struct 5", "x Member 5", "g Variable 8"}},
      {"namespace fs = std::filesystem;\nint h;", {"h Variable 2"}},
      // A template head is passed over, whatever its arguments hold.
      {"template <typename T, typename = std::void_t<>>\nstruct Has : std::false_type\n{\n};",
       {"Has Struct 2"}},
      {"template <typename K, int N = (1 > 0)>\nclass Map<K, N> final : public Base<K>\n{\n"
       "public:\n  Map() = default;\n  std::map<K, int> items() const noexcept(true);\n"
       "  QHash<int, QString> hash_;\n};",
       {"Map Class 2", "Map Prototype 5", "items Prototype 6", "hash_ Member 7"}},
      {"template <class T>\nQList<T>::iterator QList<T>::insert(int i, const T &t)\n{\n}",
       {"insert Method 2"}},
      {"std::map<int, std::string> names() { }", {"names Function 1"}},
      {"auto size() const -> std::size_t { }", {"size Function 1"}},
      {"inline decltype(auto) attr(Context const &c) { }", {"attr Function 1"}},
      // A C++ structure is a class: bases, methods, nested types and aliases.
      {"struct Node : Base {\n  Node(int k) noexcept(false) : key(k) { }\n  int key;\n"
       "  struct Link { Node *n; };\n  typedef Node *Ptr;\n  using Ref = Node &;\n};",
       {"Node Struct 1", "Node Method 2", "key Member 3", "Link Struct 4", "n Member 4",
        "Ptr Typedef 5", "Ref Typedef 6"}},
      {"using Callback = void (*)(int);\nusing namespace std;\nusing Base::f;\nint k;",
       {"Callback Typedef 1", "k Variable 4"}},
      // Operators are named as they are spelled, blanks folded.
      {"class V {\n  bool operator==(const V &o) const;\n  V &operator[](int i) { }\n"
       "  operator bool() const { }\n  void operator()(int) { }\n};\n"
       "V operator + (const V &a, const V &b) { }",
       {"V Class 1", "operator== Prototype 2", "operator[] Method 3", "operator bool Method 4",
        "operator() Method 5", "operator+ Function 7"}},
      {"enum class Kind : quint8 { A, B };\nenum Opt {\n  X DEPRECATED_X(\"no\") = 1,\n"
       "  EACH(DEFINE_ID)\n  Y __deprecated,\n  Z\n};",
       {"A Enum Constant 1", "B Enum Constant 1", "Kind Enum 1", "Opt Enum 2", "X Enum Constant 3",
        "Y Enum Constant 5", "Z Enum Constant 6"}},
      // Macro calls without a semicolon, conditionals and attributes around members.
      {"class A {\n  A(const A &o) noexcept\n#ifdef HAS_BASE\n    : Base()\n#endif\n  { }\n"
       "  NSData *toData() const RETURNS_RETAINED;\n  typedef char *iterator;\n"
       "  MOVE_ASSIGN(A)\n  ~A();\n  A(Container &&c = {}) { }\n"
       "  typedef Ret (Obj::*Fn)(int) const;\n};\nDECLARE(x)\n\nnamespace N\n{\nint v;\n}\n"
       "DEPRECATED_X(6, 0, \"use |\")\nconstexpr K operator+(M m, K k) noexcept { }",
       {"A Class 1", "A Method 2", "toData Prototype 7", "iterator Typedef 8", "~A Prototype 10",
        "A Method 11", "Fn Typedef 12", "v Variable 18", "operator+ Function 21"}},
      {"class Q_CORE_EXPORT QCore\n#ifndef QT_NO_QOBJECT\n    : public QObject\n#endif\n{\n"
       "  void run();\n};",
       {"QCore Class 1", "run Prototype 6"}},
  };
  ExpectSymbols(cases, Language::Cpp);
}

TEST(CParser, RunawayLineStopsTheParse) {
  bool ok = true;
  // Twelve assignments on one line make the parse return false; only that flag is checked, not
  // which symbols were kept.
  SymbolsOf("a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1;\nint x;\n", Language::C,
            &ok);
  EXPECT_FALSE(ok);
}

TEST(CParser, BodiesParsedOnDemand) {
  const std::string text =
      "static int sum(int *v, unsigned n, int (*f)(int))\n{\n  int total = 0, i;\n"
      "  for (i = 0; i < n; i++) {\n    int t = f(v[i]);\n    total += t;\n  }\n"
      "again:\n  if (total < 0) goto again;\n  return total;\n}\n";
  TextLines lines(text);
  SymbolList list(Language::C);
  ASSERT_TRUE(ParseC(list, lines, {}));
  const auto sum = list.Find("sum");
  ASSERT_TRUE(sum);
  EXPECT_EQ(list[*sum].lineCount, 11u);
  ASSERT_TRUE(ParseBody(list, *sum, lines, {}));
  const SymbolList& body = *list[*sum].children;
  std::vector<std::string> params;
  for (const ParsedSymbol& s : body.elements()) {
    if (s.IsParameter()) params.push_back(s.name);
  }
  std::sort(params.begin(), params.end());
  EXPECT_EQ(params, (V{"f", "n", "v"}));
  EXPECT_EQ(Describe(body), (V{"f Variable 1", "n Variable 1", "v Variable 1", "i Variable 3",
                               "total Variable 3", "again Label 8"}));
  const auto total = body.Find("total");
  ASSERT_TRUE(total);
  EXPECT_EQ(body[*total].Level(), 1u);
  EXPECT_FALSE(body[*total].IsParameter());
  // The loop's block holds its own local one level deeper.
  const auto block = body.Find("{block}");
  ASSERT_TRUE(block);
  ASSERT_TRUE(body[*block].children);
  const SymbolList& inner = *body[*block].children;
  const auto t = inner.Find("t");
  ASSERT_TRUE(t);
  EXPECT_EQ(inner[*t].Level(), 2u);
  EXPECT_EQ(body[*block].lineCount, 4u);
}

TEST(CParser, CommentTest) {
  TextLines lines("int a; /* one\n two */ int b; // three\nchar *s = \"/* no\";\n");
  const struct {
    std::size_t line, column;
    bool inside;
  } cases[] = {{0, 0, false}, {0, 9, true},   {1, 1, true},  {1, 8, false},
               {1, 20, true}, {2, 12, false}, {2, 20, false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsInsideComment(lines, c.line, c.column), c.inside) << c.line << ":" << c.column;
}

}  // namespace
}  // namespace codalith

namespace codalith {
namespace {

std::string ReadText(const std::string& path) {
  // Binary mode reads the whole file as bytes, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fixture's expected list holds NAME TAB TYPE TAB LINE in line order.
TEST(CParser, SampleFileGivesItsExpectedSymbols) {
  const std::string dir = std::string(CODALITH_TEST_DATA) + "/parse/";
  TextLines lines(ReadText(dir + "sample.c"));
  SymbolList list(Language::C);
  ASSERT_TRUE(ParseC(list, lines, {}));
  std::vector<std::pair<std::size_t, std::string>> rows;
  // Unlike Describe, this listing keeps every symbol, block entries included, and joins its fields
  // with tabs.
  for (const ParsedSymbol& s : list.elements())
    rows.emplace_back(s.lnName, s.name + "\t" + std::string(SymbolTypeName(s.Type())) + "\t" +
                                    std::to_string(s.lnName + 1));
  // The sort compares lines only, so symbols that share a line keep their order in the list.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string got;
  for (const auto& r : rows) got += r.second + "\n";
  // Enumerators of one line keep their column order; the list sorts them by name.
  std::string want = ReadText(dir + "sample.c.symbols");
  std::vector<std::string> gotLines, wantLines;
  std::stringstream g(got), w(want);
  for (std::string l; std::getline(g, l);) gotLines.push_back(l);
  for (std::string l; std::getline(w, l);) wantLines.push_back(l);
  // Sorting both sides row by row makes the comparison ignore order entirely, so only the same
  // rows with the same counts pass; on failure the full listing is printed.
  std::sort(gotLines.begin(), gotLines.end());
  std::sort(wantLines.begin(), wantLines.end());
  EXPECT_EQ(gotLines, wantLines) << got;
}

// Garbage in: every one of these ends, without a crash, and keeps the symbols it can.
TEST(CParser, GarbageNeverCrashesOrHangs) {
  std::string binary;
  // Because 7919 is odd, each run of 256 values of i gives every byte value once, so 20000 bytes
  // repeat all of them many times.
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>((i * 7919) % 256);
  // A line of 100000 open parentheses, a word of 100000 letters and 5000 nested braces test length
  // and depth.
  std::string longLine = "int x = " + std::string(100000, '(') + ";\nint after(void) { }\n";
  std::string longWord = std::string(100000, 'a') + " b;\n";
  std::string deep = "void f(void)\n";
  for (int i = 0; i < 5000; ++i) deep += "{";
  for (int i = 0; i < 5000; ++i) deep += "}";
  deep += "\nint tail;\n";
  const std::string inputs[] = {
      binary,
      "int f(void) {\n  if (x) {\n",  // unbalanced braces
      "/* never closed\nint g(void) { }\n",
      "}}}}\nint h(void) { }\n",
      "\"unterminated string\nint k;\n",
      longLine,
      longWord,
      deep,
      std::string(3000, '{'),
      std::string(3000, '#') + "\n#define\n#\n",
      "struct { struct { struct { int a; } b; } c; } d;\nclass A { class B { class C { }; }; };",
  };
  // Every input runs through all three languages, and each Function found has its body parsed too.
  // Results are ignored; each call only has to return.
  for (const Language language : {Language::C, Language::Cpp, Language::Java}) {
    for (const std::string& text : inputs) {
      TextLines lines(text);
      SymbolList list(language);
      CParseOptions options;
      options.language = language;
      ParseC(list, lines, options);
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Type() == static_cast<uint8_t>(SymbolType::Function)) {
          ParseBody(list, i, lines, options);
        }
      }
    }
  }
  EXPECT_EQ(SymbolsOf(longLine), (V{"after Function 2"}));
  EXPECT_EQ(SymbolsOf("}}}}\nint h(void) { }\n"), (V{"h Function 2"}));
  TextLines deepLines(deep);
  SymbolList deepList(Language::C);
  ASSERT_TRUE(ParseC(deepList, deepLines, {}));
  EXPECT_EQ(Describe(deepList), (V{"f Function 1", "tail Variable 3"}));
  EXPECT_TRUE(ParseBody(deepList, *deepList.Find("f"), deepLines, {}));
}

}  // namespace
}  // namespace codalith
