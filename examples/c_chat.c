/* Two users talk through the C interface.
 *
 *   c_chat HOST:PORT MODULUS      the link server, and the modulus of its RSA key in hexadecimal
 *
 * The C interface names a room by its id alone, so a process is in a room as one user. Alice and
 * Bob are therefore two processes. */
#define _POSIX_C_SOURCE 200809L

#include <kiv/chatroom.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

enum { kRoom = 42 };

/* Callbacks run on the room's thread; these let the main thread wait for them. */
static sem_t entered, heard, acknowledged, left;
static const char* me;

static void give_up(const char* what, int code) {
  fprintf(stderr, "%s could not %s: %d\n", me, what, code);
  _exit(EXIT_FAILURE);
}

static void on_enter(int64_t room, int step, int code, const char* result, const char* reserved,
                     const void* user_data) {
  if (code != KIV_CHATROOM_OK) give_up("enter", code);
  if (step != KIV_CHATROOM_STEP_LOGIN) return;
  printf("%s is in room %lld\n", me, (long long)room);
  sem_post(&entered);
}

static void on_message(int64_t room, const char* message, const char* reserved,
                       const void* user_data) {
  /* Notifications come here too. A real program would use a JSON reader. */
  if (strstr(message, "\"body\"") == NULL) return;
  printf("%s receives %s", me, message);
  sem_post(&heard);
}

static void on_acknowledgement(int64_t room, int code, const char* message, const char* reserved,
                               const void* user_data) {
  if (code != KIV_CHATROOM_OK) give_up("send", code);
  sem_post(&acknowledged);
}

static void on_exit_room(int64_t room, int code, int reason, const char* text,
                         const void* user_data) {
  printf("%s has left\n", me);
  sem_post(&left);
}

static void enter(const char* account, const char* address, const char* modulus) {
  char login[512], server[1024];
  me = account;
  sem_init(&entered, 0, 0);
  sem_init(&heard, 0, 0);
  sem_init(&acknowledged, 0, 0);
  sem_init(&left, 0, 0);

  kiv_chatroom_init(NULL);
  kiv_chatroom_reg_enter_cb(NULL, on_enter, NULL);
  kiv_chatroom_reg_receive_msg_cb(NULL, on_message, NULL);
  kiv_chatroom_reg_send_msg_ack_cb(NULL, on_acknowledgement, NULL);
  kiv_chatroom_reg_exit_cb(NULL, on_exit_room, NULL);

  snprintf(login, sizeof login,
           "{\"app_key\": \"demo\", \"accid\": \"%s\", \"token\": \"secret\","
           " \"address\": [\"%s\"], \"app_data_path\": \"kiv_demo_%s\", \"log_level\": 5}",
           account, address, account);
  snprintf(server, sizeof server,
           "{\"private_config\": {\"nego_key_enca_key_parta\": \"%s\","
           " \"nego_key_enca_key_partb\": \"10001\"}}",
           modulus);
  if (!kiv_chatroom_independent_enter2(kRoom, login, server)) give_up("begin to enter", 0);
  sem_wait(&entered);
}

static void say(const char* id, const char* text) {
  char message[256];
  snprintf(message, sizeof message,
           "{\"msg_type\": %d, \"client_msg_id\": \"%s\", \"body\": \"%s\"}", KIV_CHATROOM_MSG_TEXT,
           id, text);
  kiv_chatroom_send_msg(kRoom, message);
  sem_wait(&acknowledged);
}

static void leave(void) {
  kiv_chatroom_exit(kRoom);
  sem_wait(&left);
  kiv_chatroom_cleanup(NULL);
}

int main(int argc, char** argv) {
  int bob_is_in[2], status;
  char signal = 0;
  if (argc != 3) {
    fprintf(stderr, "usage: %s HOST:PORT MODULUS\n", argv[0]);
    return EXIT_FAILURE;
  }
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (pipe(bob_is_in) != 0) return EXIT_FAILURE;

  if (fork() == 0) {
    enter("bob", argv[1], argv[2]);
    if (write(bob_is_in[1], &signal, 1) != 1) return EXIT_FAILURE;
    sem_wait(&heard);
    say("bob-1", "Hello, Alice!");
    leave();
    return EXIT_SUCCESS;
  }

  close(bob_is_in[1]);
  if (read(bob_is_in[0], &signal, 1) != 1) return EXIT_FAILURE;
  enter("alice", argv[1], argv[2]);
  say("alice-1", "Hello, Bob!");
  sem_wait(&heard);
  leave();
  return wait(&status) > 0 && status == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
