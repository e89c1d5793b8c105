#!/usr/bin/env bash
# Installs a finished build into a temporary prefix and uses it as an application's developer would.
#   check_installation.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
readonly source=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_DATA_HOME=$work/data

fail() {
  echo "$*" >&2
  exit 1
}

exports() { nm --dynamic --defined-only --demangle --format=just-symbols "$1"; }

cmake --install "$build" --prefix prefix >/dev/null
lib=$(dirname "$(find "$work/prefix" -name libkiv_chatroom.so)")
export PKG_CONFIG_PATH=$lib/pkgconfig LD_LIBRARY_PATH=$lib

dynamic_section=$(readelf --dynamic "$lib/libkiv_chatroom.so")
[[ $dynamic_section == *'soname: [libkiv_chatroom.so.10]'* ]] || fail "the soname is wrong"
[[ $dynamic_section != *ngtcp2* ]] || fail "the library links what only the plug-in needs"
[[ $(exports "$lib/kiv_quic.so") == CreateQuicClient ]] || fail "the plug-in's exports are wrong"

# The library exports what its C header declares, two more entries, the error's constructor and V2
# type information.
diff <(exports "$lib/libkiv_chatroom.so" | grep -v '^typeinfo \(name \)\?for v2::V2KIV' | sort -u) <(
  {
    grep -o '\bkiv_\(chatroom\|sdk\)_[a-z0-9_]*(' prefix/include/kiv/chatroom.h | tr -d '('
    printf '%s\n' GetHandleVerifier v2_kiv_chatroom_instance_impl_get \
      'v2::V2KIVError::V2KIVError(unsigned int, kstd::pair<kstd::string, kstd::string>)'
  } | sort -u
) || fail "the library's exports are not its interface"

for tool in clang clang++; do command -v "$tool" >/dev/null || fail "$tool is not installed"; done
code_block() { sed -n "/^\`\`\`$1\$/,/^\`\`\`\$/{/^\`\`\`/!p}" "$source/README.md"; }
read -ra flags < <(pkg-config --cflags --libs kiv_chatroom)

# An application may be built by either compiler, against the one library.
for compilers in "cc c++" "clang clang++"; do
  read -r cc cxx <<<"$compilers"

  # The examples, through the CMake package.
  cmake -S "$source/examples" -B "examples_$cc" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
  cmake --build "examples_$cc"
  "$build/bin/kiv_local_server" "examples_$cc/c_chat" "examples_$cc/v2_chat"

  # The README's programs, through pkg-config. They find no server, and end at once.
  code_block c | "$cc" -std=c99 -Wall -Werror -x c - -o first_c "${flags[@]}"
  code_block cpp | "$cxx" -std=c++20 -Wall -Werror -x c++ - -o first_v2 "${flags[@]}"
  ./first_c </dev/null
  ./first_v2 </dev/null

  # A class that holds a shared pointer to its own kind, as a list's node does.
  "$cxx" -std=c++20 -Wall -Werror -x c++ - -o node "${flags[@]}" <<'CPP'
#include <kiv/kstd/shared_ptr.h>
struct Node {
  kstd::shared_ptr<Node> next;
};
int main() {
  auto node = kstd::make_shared<Node>();
  node->next = kstd::make_shared<Node>();
  node = node->next;
  return node->next ? 1 : 0;
}
CPP
  ./node || fail "a node that holds its own kind went wrong with $cxx"
done

# Each public header by itself, under strict warnings, with clang; the build does the same with gcc
# (v2_headers_alone, and the C header in the program below).
echo "#include <kiv/chatroom.h>" |
  clang -x c -std=c99 -pedantic-errors -Wall -Wextra -Werror -fsyntax-only -Iprefix/include - ||
  fail "the C header does not compile by itself with clang"
# shellcheck disable=SC2016 # The inner shell expands its own argument.
(cd prefix/include && find kiv/kstd kiv/v2 -name '*.h' -print0) |
  xargs -0 -P "$(nproc)" -n 1 bash -c 'echo "#include <$0>" |
    clang++ -x c++ -std=c++20 -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror -fsyntax-only \
      -Iprefix/include -' || fail "a public header does not compile by itself with clang++"

# The exports whose parameters are easiest to get wrong, called with exactly the documented ones by
# a strict C99 program that links to the installed library.
cat >documented_parameters.c <<'EOF'
#include <kiv/chatroom.h>
#include <stdlib.h>

int main(void) {
  char* robot;
  int failures = 0;
  kiv_chatroom_init(NULL);
  failures += kiv_chatroom_enter(1, "not hexadecimal", "{}");
  failures += !kiv_chatroom_enter_with_anoymity(2, "{}", "{}");
  kiv_chatroom_send_msg(1, "{\"body\": \"hi\"}");
  kiv_chatroom_set_msgs_batch_report(false);
  failures += kiv_chatroom_get_login_state(2) != KIV_CHATROOM_STATE_LOGGED_OUT;
  robot = kiv_chatroom_query_robot_by_accid_block(1, "robot");
  failures += robot == NULL || robot[0] != '\0';
  free(robot);
  kiv_chatroom_exit(2);
  kiv_chatroom_cleanup(NULL);
  return failures;
}
EOF
cc -std=c99 -pedantic-errors -Wall -Wextra -Werror documented_parameters.c -o documented_parameters \
  "${flags[@]}"
./documented_parameters || fail "the exports do not behave as documented"
