// Structures, unions, classes, interfaces and enumerations: the tag, the body (enumerators,
// a class body read in member mode, or a body skipped by brace matching whose nested types
// are collected), and the declarators that follow.

#include <algorithm>
#include <string>
#include <vector>

#include "parse/c_parser_internal.h"

namespace codalith::c_parser_internal {

Step CParser::Aggregate(const Token& keyword, SymbolType type, Scope scope,
                        Declarators declarators) {
  const bool isClass = type == SymbolType::Class || type == SymbolType::Interface;
  // In C++ a structure or union is a class whose members are public: it may have bases, and
  // its body holds methods, types and members like a class body.
  const bool classBody =
      isClass || (cpp_ && (type == SymbolType::Struct || type == SymbolType::Union));
  // struct tag *f(void) { ... } is a function whose return type names an aggregate.
  if (typedefDepth_ == 0) {
    const FunctionShape shape = Recognizer().Recognize(keyword.line, keyword.column);
    if (shape.found && !shape.passedBrace) return Declaration(keyword, scope);
    tok_.SetPosition(keyword.line, keyword.column);
    Token again;
    if (!Next(again)) return Fail();
  }
  // Directive lines between the keyword and the body (a base list under #ifndef) are no part
  // of the declaration.
  tok_.EnterHashLines();
  struct Leave {
    Tokenizer& t;
    bool left = false;
    void operator()() {
      if (!left) t.LeaveHashLines();
      left = true;
    }
    ~Leave() { (*this)(); }
  } leaveHashLines{tok_};
  Token tag;
  bool anonymous = false;
  if (!java_) {
    const ReaderPosition afterKeyword = tok_.SavePosition();
    Token t;
    Token previous = keyword;
    {
      LineLimit limit(tok_, 100);
      for (;;) {
        if (!Next(t)) return Fail();
        if (t.Is('{') || t.Is(';') || t.Is(':') || t.Is('=') || t.Is(')')) break;
        if (t.Is('(')) {
          // alignas(8), __declspec(dllexport), __attribute__((packed)) before the tag.
          if (!SkipParens()) return Fail();
          continue;
        }
        if (cpp_ && t.Is('<') && IsWord(previous)) {
          // A specialization: class List<int> { ... }; the tag is the word before the list.
          if (!SkipAngles()) return Fail();
          continue;
        }
        if (cpp_ && t == "final") continue;
        previous = t;
      }
    }
    tok_.RestorePosition(afterKeyword);
    if (t.Is(';') || t.Is('=') || t.Is(')')) {
      // A declaration of a named type: the tag follows the keyword.
      if (!Next(tag)) return Fail();
      if (!IsWord(tag)) {
        tok_.Unget();
        anonymous = true;
      }
    } else {
      if (!IsWordStart(previous.First())) return Fail();
      if (previous.line == keyword.line && previous.column == keyword.column) {
        anonymous = true;
      } else {
        // Passes over what stands between the keyword and the tag (attributes, export macros).
        for (;;) {
          if (!Next(tag)) return Fail();
          if (tag.line == previous.line && tag.column == previous.column) break;
        }
      }
    }
  } else {
    if (!Next(tag) || !IsWord(tag)) return Fail();
  }

  Token n;
  if (!Next(n)) return Fail();
  if (cpp_ && !anonymous && n.Is('<')) {
    if (!SkipAngles() || !Next(n)) return Fail();
  }
  if (cpp_ && n == "final" && !Next(n)) return Fail();
  // A base list, or the underlying type of an enumeration (enum class Kind : quint8 { ... }).
  const bool isEnum = type == SymbolType::Enum;
  if (((!anonymous && classBody) || (cpp_ && isEnum && n.Is(':'))) && (n.Is(':') || java_)) {
    LineLimit limit(tok_, 100);
    while (!n.Is('{')) {
      if (n.Is(';')) break;
      if (!Next(n)) return Fail();
    }
  }
  leaveHashLines();
  bool haveBody = false;
  std::size_t braceLine = 0;
  std::size_t braceColumn = 0;
  if (n.Is('{')) {
    haveBody = true;
    braceLine = n.line;
    braceColumn = n.column;
    if (isEnum || (type == SymbolType::Interface && typedefDepth_ > 0)) {
      const Step s = Enumerators();
      if (s != Step::Ok) return s;
      if (!AddDefinesAmongEnumerators(n)) return Step::Fail;
    } else {
      if (!SkipBraceBody(n, 200)) return Fail();
      if (!classBody && !NestedAggregates(n)) return Step::Fail;
    }
  } else if (n.Is(';')) {
    return Step::Ok;
  } else {
    tok_.Unget();
  }
  if (!(java_ && isClass)) {
    if (!DeclaratorList(nullptr, declarators)) return Fail();
  }
  if (haveBody && !anonymous) {
    const std::size_t end = tok_.LastTokenPosition().line;
    AddSymbol({.name = tag.Text(),
               .type = type,
               .first = PositionOf(tag),
               .lastLine = std::max(end, tag.line),
               .nameAt = PositionOf(tag)});
  }
  if (haveBody && classBody && !anonymous) {
    const ReaderPosition after = tok_.SavePosition();
    if (!ParseMemberBody(braceLine, braceColumn, tag.Text()) && Interrupted()) return Step::Fail;
    tok_.ClearError();
    tok_.RestorePosition(after);
  }
  return Step::Ok;
}

// Parses a class body in member mode into a list of its own, then copies the members that the
// file's list keeps (nested types, methods, prototypes, members, enumerators) with the class's
// name recorded in the class-name table.
bool CParser::ParseMemberBody(std::size_t braceLine, std::size_t braceColumn,
                              std::string_view className) {
  if (depth_ >= kMaxNestedDepth) return true;
  SymbolList members(list_->language());
  SymbolList* const outer = list_;
  SymbolList* const outerFunc = funcList_;
  const int savedTypedef = typedefDepth_;
  list_ = &members;
  funcList_ = &members;
  typedefDepth_ = 0;
  ++memberDepth_;
  ++depth_;
  tok_.SetPosition(braceLine, braceColumn + 1);
  const bool ok = StatementLoop(Scope::Body);
  --depth_;
  --memberDepth_;
  typedefDepth_ = savedTypedef;
  list_ = outer;
  funcList_ = outerFunc;
  finished_ = false;
  const int32_t classIndex = list_->AddClassName(className);
  for (const ParsedSymbol& m : members.elements()) {
    const auto t = static_cast<SymbolType>(m.Type());
    // Nested structures, unions and typedefs are types of the file's scope as much as nested
    // classes and enumerations are.
    if (t != SymbolType::Enum && t != SymbolType::Class && t != SymbolType::Method &&
        t != SymbolType::EnumConstant && t != SymbolType::Prototype && t != SymbolType::Member &&
        t != SymbolType::Interface && t != SymbolType::Struct && t != SymbolType::Union &&
        t != SymbolType::Typedef)
      continue;
    SymbolSpec s;
    s.name = m.name;
    s.type = m.Type();
    s.lnFirst = m.lnFirst;
    s.ichFirst = m.ichFirst;
    s.lnLast = m.LnLast();
    s.lnName = m.lnName;
    s.ichName = m.ichName;
    s.level = level_;
    s.classIndex = classIndex;
    list_->Append(s);
  }
  return ok;
}

// Named structures, unions and enumerations declared inside the body of a structure or union
// (struct outer { struct inner { ... } in; union { enum kind { A, B } k; }; }): C gives their
// tags the scope of the outer declaration, so they are symbols of the list like the outer one,
// and so are the enumerators. The body, from `open` to the position the tokenizer stands at
// (after its matching `}`), was matched already; this walks its tokens once more. False only
// when the user interrupted; any other trouble keeps what was found.
bool CParser::NestedAggregates(const Token& body) {
  const ReaderPosition after = tok_.SavePosition();
  const auto inside = [&](const Token& t) {
    return t.line < after.line || (t.line == after.line && t.column + 1 < after.column);
  };
  struct Open {
    Token name;
    SymbolType type;
    int depth;
  };
  const auto addOpen = [&](const Open& o, std::size_t lastLine) {
    AddSymbol({.name = o.name.Text(),
               .type = o.type,
               .first = PositionOf(o.name),
               .lastLine = lastLine,
               .nameAt = PositionOf(o.name)});
  };
  std::vector<Open> pending;
  int depth = 0;
  tok_.SetPosition(body.line, body.column + 1);
  tok_.EnterHashLines();
  Token t;
  while (Next(t) && inside(t)) {
    if (t.Is('{')) {
      ++depth;
    } else if (t.Is('}')) {
      if (!pending.empty() && pending.back().depth == depth) {
        addOpen(pending.back(), t.line);
        pending.pop_back();
      }
      --depth;
    } else if (t == "struct" || t == "union" || t == "enum") {
      const SymbolType type = t == "struct"  ? SymbolType::Struct
                              : t == "union" ? SymbolType::Union
                                             : SymbolType::Enum;
      Token name;
      Token brace;
      if (!Next(name)) break;
      if (name.Is('{')) {
        brace = name;
        name = Token();
      } else if (!IsWord(name) || !Next(brace)) {
        continue;
      }
      if (!brace.Is('{')) {
        tok_.Unget();  // a use of the type (struct inner *p;): go on after its name
        continue;
      }
      if (type == SymbolType::Enum) {
        if (Enumerators() != Step::Ok) break;
        if (name.length > 0) addOpen({name, type, depth}, tok_.LastTokenPosition().line);
      } else {
        ++depth;
        if (name.length > 0) pending.push_back({name, type, depth});
      }
    }
  }
  tok_.LeaveHashLines();
  // Braces that a conditional left open close with the outer body.
  for (const Open& o : pending) addOpen(o, after.line);
  if (tok_.IsInterrupted() || Interrupted()) return false;
  tok_.ClearError();
  tok_.RestorePosition(after);
  return true;
}

Step CParser::Enumerators() {
  LineLimit limit(tok_, 200);
  tok_.EnterHashLines();
  struct Leave {
    Tokenizer& t;
    ~Leave() { t.LeaveHashLines(); }
  } leave{tok_};
  Token t;
  for (;;) {
    if (!Next(t)) return Fail();
    if (t.Is('}')) return Step::Ok;
    if (t.Is(',')) continue;
    Token n;
    if (!Next(n)) return Fail();
    if (IsWord(t) && n.Is('(')) {
      // A macro that expands to enumerators (FOR_EACH_TYPE(DEFINE_ID)), perhaps with no comma
      // after it: no symbol, and what follows (the next enumerator, the closing brace) is read
      // as after a comma.
      if (!SkipParens() || !Next(n)) return Fail();
      if (!n.Is(',')) tok_.Unget();
      continue;
    }
    if (IsWord(t))
      AddSymbol({.name = t.Text(),
                 .type = SymbolType::EnumConstant,
                 .first = PositionOf(t),
                 .lastLine = t.line,
                 .nameAt = PositionOf(t)});
    // Attributes after the name: Name DEPRECATED_X("use Other") = 3, Name __deprecated,
    while (IsWord(t) && IsWord(n)) {
      const bool underscores = n.length > 2 && n.text[0] == '_' && n.text[1] == '_';
      Token p;
      if (!Next(p)) return Fail();
      if (p.Is('(')) {
        if (!SkipParens() || !Next(n)) return Fail();
      } else if (underscores) {
        n = p;
      } else {
        // No comma between two enumerators: the word is the next one.
        tok_.Unget(2);
        break;
      }
    }
    if (IsWord(t) && n.Is('=')) {
      LineLimit inner(tok_, 100);
      int depth = 0;
      for (;;) {
        if (!Next(n)) return Fail();
        if (n.Is('(') || n.Is('{')) ++depth;
        if ((n.Is(')') || n.Is('}')) && depth > 0) {
          --depth;
          continue;
        }
        if (depth == 0 && (n.Is(',') || n.Is('}'))) break;
      }
    }
    if (n.Is(',') || (IsWord(t) && IsWord(n))) continue;
    if (n.Is('}')) return Step::Ok;
    // Something else: the rest of the body is passed over by brace counting.
    int depth = 1;
    if (n.Is('{')) ++depth;
    while (depth > 0) {
      if (!Next(n)) return Fail();
      if (n.Is('{')) ++depth;
      if (n.Is('}')) --depth;
    }
    return Step::Ok;
  }
}

}  // namespace codalith::c_parser_internal
