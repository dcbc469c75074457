// The declaration rule: a function definition or prototype found by the function recognizer,
// otherwise a declaration of objects (variables, members, parameters, typedef names) read
// declarator by declarator, or a label.

#include <optional>
#include <string>
#include <vector>

#include "parse/c_parser_internal.h"

namespace codalith::c_parser_internal {

Step CParser::Declaration(const Token& first, Scope scope) {
  FunctionShape shape = Recognizer().Recognize(first.line, first.column);
  // A call of a macro at file level (EXPORT_SYMBOL(f); DEFINE_MUTEX(m);) has the shape of a
  // prototype without a return type; no C prototype looks like that.
  if (shape.found && AtFileLevel() && shape.type == SymbolType::Prototype &&
      shape.lnName == first.line && shape.ichName == first.column)
    shape.found = false;
  if (shape.found) return FunctionDeclaration(first, shape);
  return ObjectDeclaration(first, scope);
}

// The recognizer found a function at `first`: a symbol at file level or in a class body, a
// statement with a block inside a function body.
Step CParser::FunctionDeclaration(const Token& first, FunctionShape& shape) {
  if (shape.atBrace && level_ > 0 && memberDepth_ == 0) {
    // Inside a function body: a statement with a block (a loop macro, say).
    tok_.SetPosition(shape.braceLine, shape.braceColumn);
    Token brace;
    if (!Next(brace)) return Fail();
    return NestedBlock(brace);
  }
  if (level_ > 0 && memberDepth_ == 0) {
    tok_.SetPosition(shape.endLine, shape.endColumn);
    return Step::Ok;  // a prototype or call inside a body
  }
  if (shape.atBrace) {
    BraceMatcher m = Matcher();
    const auto close = m.Match(shape.braceLine, shape.braceColumn, 0);
    if (m.Interrupted()) {
      matcherInterrupted_ = true;
      tok_.Raise(TokenError::UserInterrupted);
      return Step::Fail;
    }
    if (close) {
      AddSkippedDefines();
      shape.endLine = close->line;
      shape.endColumn = close->column + 1;
    } else {
      shape.endLine = shape.braceLine;
      shape.endColumn = Tokenizer::kLineEndColumn;
    }
  }
  SymbolType type = shape.type;
  if (memberDepth_ > 0 && type == SymbolType::Function) type = SymbolType::Method;
  AddSymbol({.name = shape.name,
             .type = type,
             .first = PositionOf(first),
             .lastLine = shape.endLine,
             .nameAt = {shape.lnName, shape.ichName}});
  tok_.SetPosition(shape.endLine, shape.endColumn);
  return Step::Ok;
}

// No function: a declaration, a label or something to pass over.
Step CParser::ObjectDeclaration(const Token& first, Scope scope) {
  tok_.SetPosition(first.line, first.column);
  Token t;
  if (!Next(t)) return Fail();
  if (t == "friend" || !IsWord(t)) return SkipStatement(t);
  const Token statementStart = t;
  Token n;
  if (!Next(n)) return Fail();
  // static struct tag { ... } var;: the aggregate rule, after the storage words. After extern
  // only the aggregate's own definition counts: its declarators are defined elsewhere.
  bool isExtern = t == "extern";
  auto storageWord = [](const Token& w) {
    return w == "static" || w == "const" || w == "volatile" || w == "extern";
  };
  while (storageWord(t)) {
    if (n == "struct" || n == "union" || n == "enum" || n == "class") {
      const std::string_view w = n.Text();
      const SymbolType type = w == "struct"  ? SymbolType::Struct
                              : w == "union" ? SymbolType::Union
                              : w == "enum"  ? SymbolType::Enum
                                             : SymbolType::Class;
      return Aggregate(n, type, scope, isExtern ? Declarators::Skip : Declarators::Record);
    }
    if (!storageWord(n)) break;
    t = n;
    isExtern = isExtern || t == "extern";
    if (!Next(n)) return Fail();
  }
  if (isExtern) {
    tok_.SetPosition(statementStart.line, statementStart.column);
    Token again;
    if (!Next(again)) return Fail();
    return SkipStatement(again);
  }
  if (cpp_ && n.Is('<')) {
    // A template type: QList<int> list;
    if (!SkipAngles() || !Next(n)) return Fail();
    if (IsWord(n) || n == "::" || n.Is('*') || n.Is('&') || n == "&&") {
      tok_.Unget();
      return DeclaratorList(nullptr) ? Step::Ok : Fail();
    }
    return SkipStatement(n);
  }
  if (n.Is(';')) return Step::Ok;
  if (n.Is(':')) {
    AddLabel(t);
    return Step::Ok;
  }
  if (n.Is('{') && scope == Scope::Body) {
    tok_.Unget();
    return Step::Ok;
  }
  if (IsWord(n) || n.Is('(') || n.Is('*') || n.Is('&') || n == "::") {
    tok_.Unget();
    return DeclaratorList(nullptr) ? Step::Ok : Fail();
  }
  return SkipStatement(n);
}

Step CParser::Typedef(const Token& keyword, Scope scope) {
  ++typedefDepth_;
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{typedefDepth_};
  Token t;
  if (!Next(t)) return Fail();
  const std::string_view w = t.Text();
  std::optional<SymbolType> type;
  if (w == "class") type = SymbolType::Class;
  if (w == "struct") type = SymbolType::Struct;
  if (w == "union") type = SymbolType::Union;
  if (w == "enum" || w == "interface") type = SymbolType::Enum;
  // Declarators that follow the aggregate are typedef names starting at the keyword.
  if (type) return Aggregate(t, *type, scope);
  tok_.Unget();
  return DeclaratorList(&keyword) ? Step::Ok : Fail();
}

// After the `(` of a declarator: reads a parenthesized declarator such as (*name), (*const
// name[4]), (name), (*(*name)(int)) or (Class::*name) up to its `)`, with the name (the last
// word before the `)`, a `[` or an inner parameter list) in `name`. Other means the parentheses
// hold something else (a macro's arguments, a cast); the position is then undefined and the
// caller restores it.
CParser::ParenShape CParser::ParenDeclarator(Token& name, bool& pointer, int depth) {
  bool haveName = false;
  Token t;
  for (;;) {
    if (!Next(t)) return ParenShape::Error;
    if (t.Is('*') || t.Is('&') || t == "&&" || t.Is('^')) {
      pointer = true;
      haveName = false;  // (__rcu *name): what stood before the star was a qualifier
    } else if (t == "::") {
      haveName = false;
    } else if (IsWord(t)) {
      name = t;
      haveName = true;
    } else if (t.Is('(')) {
      if (haveName) {
        // (*name(int)): a function returning what the outer declarator says.
        if (!SkipParens()) return ParenShape::Error;
      } else {
        if (depth >= 8) return ParenShape::Other;
        const ParenShape inner = ParenDeclarator(name, pointer, depth + 1);
        if (inner != ParenShape::Declarator) return inner;
        haveName = true;
        Token p;
        if (!Next(p)) return ParenShape::Error;
        if (p.Is('(')) {
          if (!SkipParens()) return ParenShape::Error;
        } else {
          tok_.Unget();
        }
      }
    } else if (t.Is('[')) {
      if (!haveName) return ParenShape::Other;
      tok_.Unget();
      if (!SkipBrackets()) return ParenShape::Error;
    } else if (t.Is(')')) {
      return haveName ? ParenShape::Declarator : ParenShape::Other;
    } else {
      return ParenShape::Other;
    }
  }
}

// Annotations after a declarator (__attribute__((unused)), __aligned(8), __printf(1, 2)): a
// word of two leading underscores followed by a parenthesized list, or with AlsoBare such a word
// without a list too (__initdata, __read_mostly). `n` is the token after the declarator; it
// becomes the first token after the annotations.
bool CParser::SkipAnnotations(Token& n, Annotations annotations) {
  while (n.length > 2 && n.text[0] == '_' && n.text[1] == '_' && IsWord(n)) {
    Token p;
    if (!Next(p)) return false;
    if (p.Is('(')) {
      if (!SkipParens() || !Next(n)) return false;
    } else if (annotations == Annotations::AlsoBare) {
      n = p;
    } else {
      tok_.Unget();
      return true;
    }
  }
  return true;
}

bool CParser::DeclaratorList(const Token* typedefKeyword, Declarators declarators) {
  const SymbolType kind = typedefDepth_ > 0  ? SymbolType::Typedef
                          : memberDepth_ > 0 ? SymbolType::Member
                                             : SymbolType::Variable;
  const char listEnd = paramMode_ ? ')' : ';';
  struct Added {
    std::string name;
    std::size_t line, column;
  };
  std::vector<Added> added;
  auto failed = [&]() {
    for (const Added& a : added) {
      const auto [first, last] = list_->EqualRange(a.name);
      for (std::size_t i = last; i-- > first;) {
        const ParsedSymbol& e = (*list_)[i];
        if (e.lnName == a.line && e.ichName == a.column && e.Type() == static_cast<uint8_t>(kind)) {
          list_->Remove(i);
          break;
        }
      }
    }
    return false;
  };
  Token t;
  int tokensSinceDeclarator = 0;
  for (;;) {
    if (++tokensSinceDeclarator > 100) return failed();
    if (!Next(t)) return failed();
    bool starred = false;
    while (t.Is('*') || t.Is('&') || t == "&&") {
      starred = true;
      if (!Next(t)) return failed();
    }
    if (paramMode_ && t == "...") continue;
    if (t.Is(listEnd)) return true;
    Token name;
    bool haveName = false;
    bool array = false;
    if (t.Is('(')) {
      const ReaderPosition inside = tok_.SavePosition();
      bool pointer = false;
      const ParenShape shape = ParenDeclarator(name, pointer, 0);
      if (shape == ParenShape::Error) return failed();
      // A bare (name) names a function type only in a typedef; elsewhere it is the argument
      // list of a macro call (DEFINE_MUTEX(lock);) and yields nothing.
      if (shape == ParenShape::Declarator && (pointer || typedefDepth_ > 0)) {
        haveName = true;
        // What the parentheses apply to: a parameter list, array bounds.
        Token p;
        if (!Next(p)) return failed();
        if (p.Is('(')) {
          // The qualifiers of a pointer to a member function: (Obj::*fn)(Args...) const
          if (!SkipParens() || !Next(p)) return failed();
          while (p == "const" || p == "volatile" || p == "noexcept" || p.Is('&') || p == "&&") {
            if (!Next(p)) return failed();
          }
        }
        tok_.Unget();
        if (!SkipBrackets()) return failed();
      } else {
        tok_.RestorePosition(inside);
        if (!SkipParens()) return failed();
      }
    } else {
      if (EndsDeclarators(t) && !t.Is(',')) return failed();
      if (t.Is(',')) continue;
      name = t;
      haveName = IsWord(t);
      Token b;
      if (!Next(b)) return failed();
      array = b.Is('[');
      tok_.Unget();
      if (!SkipBrackets()) return failed();
    }
    Token n;
    if (!Next(n)) return failed();
    if (cpp_ && haveName && n.Is('<')) {
      // The candidate named a template (QHash<int, QString> hash): part of the type.
      if (!SkipAngles()) return failed();
      continue;
    }
    // A name after a star or before bounds is the declarator's own (no type word stands
    // there), so double-underscore words after it are annotations even without a list:
    // *cachep __read_mostly, root[64] __initdata.
    if (haveName &&
        !SkipAnnotations(n, starred || array ? Annotations::AlsoBare : Annotations::WithList))
      return failed();
    if (typedefDepth_ > 0 && haveName && n.Is('(')) {
      // typedef int handler_t(int): the name of a function type. When another list follows
      // the parentheses, as in typedef void (fn)(void), they held the declarator and the
      // candidate was part of the type.
      const Token open = n;
      if (!SkipParens() || !Next(n)) return failed();
      if (n.Is('(')) {
        tok_.SetPosition(open.line, open.column);
        continue;
      }
    }
    if (n.Is(':') && !paramMode_) {
      if (!tok_.SkipToken() || !Next(n)) return failed();
    }
    if (n.Is('=')) {
      Token v;
      if (!Next(v)) return failed();
      if (v.Is('{')) {
        if (!SkipBraceBody(v, 1000)) return failed();
      } else {
        tok_.Unget();
        if (!SkipExpression()) return failed();
      }
      if (!Next(n)) return failed();
    }
    if (n.Is(',') || n.Is(listEnd)) {
      if (haveName && declarators == Declarators::Record) {
        const Token& start = typedefKeyword ? *typedefKeyword : name;
        AddSymbol({.name = name.Text(),
                   .type = kind,
                   .first = PositionOf(start),
                   .lastLine = n.line,
                   .nameAt = PositionOf(name),
                   .parameter = paramMode_});
        added.push_back(
            {std::string(name.Text().substr(0, kMaxSymbolName)), name.line, name.column});
      }
      tokensSinceDeclarator = 0;
      if (n.Is(listEnd)) return true;
      continue;
    }
    // The candidate was part of the type (unsigned long x): the next token starts again.
    if (EndsDeclarators(n) && !n.Is('(') && !(paramMode_ && n == "...")) return failed();
    tok_.Unget();
  }
}

}  // namespace codalith::c_parser_internal
